<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Tells crawlers from people by their User-Agent, with one regular expression
 * built from data/crawlers.php: every pattern is an alternative that leaves a
 * (*MARK) naming its entry, so one match finds the entry without a loop of
 * preg_match calls. PCRE caches the compiled expression for the process.
 */
final class Catalogue {
	public const CATEGORIES = array(
		'seo'    => 'SEO',
		'geo_ai' => 'GEO / IA',
		'social' => 'Réseaux sociaux',
		'other'  => 'Autres',
	);

	// Real User-Agents are a few hundred bytes; matching a hostile megabyte would
	// only cost time.
	private const MAX_AGENT_LENGTH = 512;

	/** @var array<int, array{0: string, 1: string, 2: string}>|null */
	private ?array $entries = null;
	private string $expression = '';
	private string $any = '';

	/**
	 * @param string|array $source the data file, or its entries
	 *                             ([pattern, display name, category] each)
	 */
	public function __construct( private string|array $source ) {}

	private function load(): void {
		if ( null !== $this->entries ) {
			return;
		}
		$this->entries = array_values( is_array( $this->source ) ? $this->source : require $this->source );
		$alternatives  = array();
		$plain         = array();
		foreach ( $this->entries as $index => $entry ) {
			// Anchoring each alternative at the start with a lazy prefix makes the
			// first entry that matches anywhere win, not the leftmost match.
			$alternatives[] = '.*?(?:' . $entry[0] . ')(*MARK:' . $index . ')';
			$plain[]        = '(?:' . $entry[0] . ')';
		}
		$this->expression = '~^(?:' . implode( '|', $alternatives ) . ')~i';
		// The same patterns unanchored only say whether any matches, in half the
		// time: a person's request, by far the most common, stops there.
		$this->any = '~' . implode( '|', $plain ) . '~i';
	}

	/**
	 * The crawler a User-Agent names, or null for a person (or an empty agent).
	 *
	 * @return array{name: string, category: string}|null
	 */
	public function match( string $user_agent ): ?array {
		if ( '' === $user_agent ) {
			return null;
		}
		$this->load();
		$agent = substr( $user_agent, 0, self::MAX_AGENT_LENGTH );
		if ( 1 !== preg_match( $this->any, $agent ) || 1 !== preg_match( $this->expression, $agent, $found ) || ! isset( $found['MARK'] ) ) {
			return null;
		}
		$entry = $this->entries[ (int) $found['MARK'] ];
		return array(
			'name'     => $entry[1],
			'category' => $entry[2],
		);
	}

	public static function label( string $category ): string {
		return self::CATEGORIES[ $category ] ?? $category;
	}

	/** @return array<string, int> number of catalogue entries per category key */
	public function bots_per_category(): array {
		$this->load();
		$counts = array_fill_keys( array_keys( self::CATEGORIES ), 0 );
		foreach ( array_unique( array_map( static fn( $e ) => $e[1] . "\0" . $e[2], $this->entries ) ) as $pair ) {
			$category = explode( "\0", $pair )[1];
			$counts[ $category ] = ( $counts[ $category ] ?? 0 ) + 1;
		}
		return $counts;
	}

	public function size(): int {
		$this->load();
		return count( $this->entries );
	}
}
