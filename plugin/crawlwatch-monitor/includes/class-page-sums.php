<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * A pair of page sum tables, by day and by month, with the condition that
 * picks the rows wanted; the same condition picks them among the raw visits
 * not folded yet. Every pair keys its rows by the address's hash; all but
 * the pages of every bot also by status.
 */
final class Page_Sums {
	private function __construct(
		public readonly string $daily,
		public readonly string $monthly,
		public readonly string $condition = ''
	) {}

	/** Every crawler's pages. */
	public static function pages( Schema $schema ): self {
		return new self( $schema->daily_paths(), $schema->monthly_paths() );
	}

	/** One bot's pages, by status. */
	public static function pages_of( Schema $schema, string $bot ): self {
		return new self( $schema->daily_bot_paths(), $schema->monthly_bot_paths(), $GLOBALS['wpdb']->prepare( ' AND bot_name = %s', $bot ) );
	}

	/** The pages answered 4xx or 5xx, by status: of every crawler, or of one bot. */
	public static function errors( Schema $schema, ?string $bot = null ): self {
		$errors = ' AND ' . Answer_Sums::ERRORS;
		return null === $bot
			? new self( $schema->daily_errors(), $schema->monthly_errors(), $errors )
			: new self( $schema->daily_bot_paths(), $schema->monthly_bot_paths(), self::pages_of( $schema, $bot )->condition . $errors );
	}

	/**
	 * A derived table of ($columns) rows that add up to the page visits of
	 * [$start, $end] rolled up so far: whole months from the monthly sums,
	 * the days before and after them from the daily ones.
	 *
	 * @param string $columns url_hash, visits, perhaps url and status
	 * @param string $only    a prepared further condition, or ''
	 */
	public function rows( string $start, string $end, string $columns, string $only = '' ): string {
		global $wpdb;
		$only        = $this->condition . $only;
		$utc         = new \DateTimeZone( 'UTC' );
		$from        = new \DateTimeImmutable( $start, $utc );
		$to          = new \DateTimeImmutable( $end, $utc );
		$first_month = '01' === $from->format( 'd' ) ? $from : $from->modify( 'first day of next month' );
		$last_month  = '01' === $to->modify( '+1 day' )->format( 'd' ) ? $to->modify( 'first day of this month' ) : $to->modify( 'first day of last month' );
		$days        = fn( string $a, string $b ) => $wpdb->prepare( "SELECT $columns FROM {$this->daily} WHERE day BETWEEN %s AND %s", $a, $b ) . $only;
		if ( $first_month > $last_month ) {
			return '(' . $days( $start, $end ) . ') AS paths';
		}
		$parts = array(
			$wpdb->prepare( "SELECT $columns FROM {$this->monthly} WHERE month BETWEEN %s AND %s", $first_month->format( 'Y-m-d' ), $last_month->format( 'Y-m-d' ) ) . $only,
		);
		if ( $from < $first_month ) {
			$parts[] = $days( $start, $first_month->modify( '-1 day' )->format( 'Y-m-d' ) );
		}
		$after = $last_month->modify( 'first day of next month' );
		if ( $after <= $to ) {
			$parts[] = $days( $after->format( 'Y-m-d' ), $end );
		}
		return '(' . implode( ' UNION ALL ', $parts ) . ') AS paths';
	}
}
