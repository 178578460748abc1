<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * What narrows the list of single visits: a category, a bot (exact name, or
 * a part of its name in any case), a page (exact address), a part of the
 * address (any case), a verification verdict, or the visits robots.txt
 * disallowed. It writes the matching condition for the raw rows, and names
 * the daily sums that can count them day by day without reading them, when
 * one can.
 */
final class Visit_Filter {
	public const DISALLOWED = 'disallowed';

	public function __construct(
		public readonly ?string $category = null,
		public readonly ?string $bot = null,
		public readonly ?string $url = null,
		public readonly ?string $search = null,
		public readonly ?string $bot_contains = null,
		public readonly ?string $verification = null,
		public readonly ?string $robots = null
	) {}

	/** Prepared conditions on the raw visits, each after " AND ". */
	public function on_visits(): string {
		return $this->on_bots() . $this->on_checks() . $this->on_paths( 'url' );
	}

	/**
	 * The daily sums that count the filtered visits per day, as a table (or
	 * a derived one) with day, bot_name, category and visits, and its
	 * prepared condition; null when the filter mixes what no sum holds
	 * together (a bot side and a page side, or two checks).
	 *
	 * @return array{0: string, 1: string}|null
	 */
	public function daily_sums( Schema $schema ): ?array {
		$bots   = $this->on_bots();
		$paths  = $this->on_paths( 'url' );
		$checks = $this->checks_sums( $schema );
		if ( ( '' !== $bots || null !== $checks ) && '' !== $paths ) {
			return null;
		}
		if ( '' !== $paths ) {
			// The page's own row of each day, by the primary key (day, url_hash).
			$exact = null === $this->url ? '' : $GLOBALS['wpdb']->prepare( ' AND url_hash = UNHEX(MD5(%s))', $this->url );
			return array( $schema->daily_paths(), $exact . $this->on_paths( null ) );
		}
		if ( null !== $this->verification || null !== $this->robots ) {
			return null === $checks ? null : array( $checks, $bots );
		}
		return array( $schema->daily_bots(), $bots );
	}

	/** The daily sums of the one check asked for, as a derived table; null for none or both. */
	private function checks_sums( Schema $schema ): ?string {
		if ( null !== $this->verification && null !== $this->robots ) {
			return null;
		}
		$checks = $schema->daily_checks();
		return match ( $this->verification ?? $this->robots ) {
			Verification::VERIFIED   => "(SELECT day, bot_name, category, verified AS visits FROM $checks) AS sums",
			Verification::IMPOSTOR   => "(SELECT day, bot_name, category, impostor AS visits FROM $checks) AS sums",
			self::DISALLOWED         => "(SELECT day, bot_name, category, disallowed AS visits FROM $checks) AS sums",
			// Unverified is what is neither: the bots' sums less the checked ones.
			Verification::UNVERIFIED => "(SELECT b.day, b.bot_name, b.category, b.visits - COALESCE(c.verified, 0) - COALESCE(c.impostor, 0) AS visits
				FROM {$schema->daily_bots()} b LEFT JOIN $checks c ON c.day = b.day AND c.bot_name = b.bot_name AND c.category = b.category) AS sums",
			default                  => null,
		};
	}

	private function on_checks(): string {
		global $wpdb;
		$where = '';
		if ( null !== $this->verification ) {
			$where .= $wpdb->prepare( ' AND verification = %s', $this->verification );
		}
		if ( self::DISALLOWED === $this->robots ) {
			$where .= ' AND disallowed = 1';
		}
		return $where;
	}

	private function on_bots(): string {
		global $wpdb;
		$where = '';
		if ( null !== $this->category ) {
			$where .= $wpdb->prepare( ' AND category = %s', $this->category );
		}
		if ( null !== $this->bot ) {
			$where .= $wpdb->prepare( ' AND bot_name = %s', $this->bot );
		}
		if ( null !== $this->bot_contains ) {
			// The column's collation compares without case; % and _ typed are looked for as themselves.
			$where .= $wpdb->prepare( ' AND bot_name LIKE %s', '%' . $wpdb->esc_like( $this->bot_contains ) . '%' );
		}
		return $where;
	}

	/** $exact_column null: the exact address is already matched another way. */
	private function on_paths( ?string $exact_column ): string {
		global $wpdb;
		$where = '';
		if ( null !== $this->url && null !== $exact_column ) {
			$where .= $wpdb->prepare( " AND $exact_column = %s", $this->url );
		}
		if ( null !== $this->search ) {
			$where .= $wpdb->prepare( ' AND LOWER(url) LIKE %s', '%' . $wpdb->esc_like( self::stored_form( $this->search ) ) . '%' );
		}
		return $where;
	}

	/**
	 * Addresses are stored percent-encoded; a text typed with spaces or
	 * accents is looked for the way it is stored, in lower case like the
	 * column it is compared with.
	 */
	private static function stored_form( string $text ): string {
		$encoded = preg_replace_callback( '/[^\x21-\x7e]/', static fn( $m ) => sprintf( '%%%02X', ord( $m[0] ) ), $text );
		return strtolower( (string) $encoded );
	}
}
