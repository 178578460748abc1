<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Tells crawlers from people by their User-Agent, with the catalogue that
 * tools/catalogue/generate.mjs writes to data/crawlers.php.
 *
 * With some 1,500 patterns, one combined expression costs far more than a
 * person's page view can spare, so the data file comes with an index: the
 * first letters of the word each pattern starts with. A User-Agent's words
 * pick the few patterns worth trying. Of those that match, a name said in a
 * URL or after "like" loses to one said plainly, a library or headless
 * browser loses to a bot that names itself beside it, and then the leftmost
 * name wins (the longest at one place): "TelegramBot (like TwitterBot)" is
 * TelegramBot, "adidxbot/2.0; +http://www.bing.com/bingbot.htm" is AdIdxBot.
 * A robot the catalogue does not know keeps the name it gives itself.
 *
 * Site owners and plugins change entries through the crawlwatch_monitor_catalogue
 * filter (see readme.txt).
 */
final class Catalogue {
	public const CATEGORIES = array(
		'seo'    => 'SEO',
		'geo_ai' => 'GEO / IA',
		'social' => 'Réseaux sociaux',
		'other'  => 'Autres',
	);

	public const PURPOSES = array(
		'search'       => 'Moteur de recherche',
		'ai_training'  => 'Entraînement d’IA',
		'ai_search'    => 'Index de recherche IA',
		'ai_assistant' => 'Assistant IA pour un utilisateur',
		'seo_tool'     => 'Outil SEO',
		'preview'      => 'Aperçu de lien',
		'monitor'      => 'Surveillance',
		'feed'         => 'Lecteur de flux',
		'library'      => 'Bibliothèque HTTP',
		'scanner'      => 'Scanner de sécurité',
		'archiver'     => 'Archivage',
		'other'        => 'Autre',
	);

	public const FILTER = 'crawlwatch_monitor_catalogue';

	// Real User-Agents are a few hundred bytes; matching a hostile megabyte would
	// only cost time. Visits keep no more of a crawler's than is matched.
	public const MAX_AGENT_LENGTH = 512;
	private const MAX_NAME_LENGTH  = 40;

	// A product token that plainly names a robot: "FooCrawler/3.1", "(compatible; bar-spider;".
	private const UNKNOWN_ROBOT = '~(?:^|[\s(;,+])([a-z][a-z0-9._-]*?(?:bot|crawler|crawl|spider|spyder|fetcher|scraper|indexer|archiver|harvester|checker|scanner))(?:/\s*v?\d|\s*[;)]|$)~i';

	// Text just before a name that only mentions it: "like Googlebot", a URL, an e-mail address.
	private const MENTION = '~(?:(?<![a-z0-9])like\s+|(?:https?://|www\.)[^\s;()]*|[a-z0-9.-]@[^\s;()]*)$~i';

	private ?array $data = null;
	/** @var array<string, true> names whose file patterns no longer count */
	private array $dropped = array();
	/** @var int[] pattern ids tried on every User-Agent */
	private array $always = array();
	private string $version = '';

	/**
	 * @param string|array $source the data file, or its contents
	 */
	public function __construct( private string|array $source ) {}

	/**
	 * The crawler a User-Agent names, or null for a person (or an empty agent).
	 *
	 * @return array{name: string, category: string, operator: string, purpose: string}|null
	 */
	public function match( string $user_agent ): ?array {
		if ( '' === $user_agent ) {
			return null;
		}
		$this->load();
		$agent = substr( $user_agent, 0, self::MAX_AGENT_LENGTH );
		$best  = $this->best_match( $agent );
		if ( null !== $best ) {
			$bot = $this->data['bots'][ $best ];
			return array(
				'name'     => $best,
				'category' => $bot['category'],
				'operator' => $bot['operator'],
				'purpose'  => $bot['purpose'],
			);
		}
		if ( 1 !== preg_match( self::UNKNOWN_ROBOT, $agent, $found ) ) {
			return null;
		}
		return array(
			'name'     => substr( $found[1], 0, self::MAX_NAME_LENGTH ),
			'category' => 'other',
			'operator' => '',
			'purpose'  => 'other',
		);
	}

	private function best_match( string $agent ): ?string {
		$data = $this->data;
		preg_match_all( '~[a-z0-9]+~', strtolower( $agent ), $words );
		$ids = array_flip( $this->always );
		foreach ( $words[0] as $word ) {
			foreach ( $data['key_lengths'] as $length ) {
				if ( ! isset( $word[ $length - 1 ] ) ) {
					break;
				}
				$key = substr( $word, 0, $length );
				if ( isset( $data['index'][ $key ] ) ) {
					$ids += array_flip( $data['index'][ $key ] );
				}
			}
		}
		$best       = null;
		$best_score = null;
		foreach ( $ids as $id => $unused ) {
			[ $pattern, $name ] = $data['patterns'][ $id ];
			if ( isset( $this->dropped[ $name ] ) && $id < $data['file_patterns'] ) {
				continue;
			}
			if ( 1 !== preg_match( $pattern, $agent, $found, PREG_OFFSET_CAPTURE ) ) {
				continue;
			}
			$offset = $found[0][1];
			$plain  = 1 !== preg_match( self::MENTION, substr( $agent, 0, $offset ) );
			// Higher is better: said plainly, then not a library, then leftmost, then longest.
			$score = array( $plain ? 1 : 0, 'library' === $data['bots'][ $name ]['purpose'] ? 0 : 1, -$offset, strlen( $found[0][0] ) );
			if ( null === $best_score || $score > $best_score ) {
				$best       = $name;
				$best_score = $score;
			}
		}
		return $best;
	}

	/**
	 * A catalogue entry by its display name.
	 *
	 * @return array{operator: string, category: string, purpose: string, tokens: string[], verify?: array}|null
	 */
	public function bot( string $name ): ?array {
		$this->load();
		return $this->data['bots'][ $name ] ?? null;
	}

	/**
	 * Every robots.txt product token the catalogue knows, with the bot it
	 * addresses; tokens that never appear in a request (Google-Extended) too.
	 *
	 * @return array<int, array{name: string, token: string}>
	 */
	public function tokens(): array {
		$this->load();
		$pairs = array();
		foreach ( $this->data['bots'] as $name => $bot ) {
			foreach ( $bot['tokens'] as $token ) {
				$pairs[] = array(
					'name'  => (string) $name,
					'token' => $token,
				);
			}
		}
		return $pairs;
	}

	/**
	 * Changes whenever a match could come out differently: a new data file, or
	 * a filter that changes entries. Stored with derived visits, it tells which
	 * ones to derive again.
	 */
	public function version(): string {
		$this->load();
		return $this->version;
	}

	public static function label( string $category ): string {
		return self::CATEGORIES[ $category ] ?? $category;
	}

	public static function purpose_label( string $purpose ): string {
		return self::PURPOSES[ $purpose ] ?? $purpose;
	}

	/** @return array<string, int> number of catalogue entries per category key */
	public function bots_per_category(): array {
		$this->load();
		$counts = array_fill_keys( array_keys( self::CATEGORIES ), 0 );
		foreach ( $this->data['bots'] as $bot ) {
			$counts[ $bot['category'] ] = ( $counts[ $bot['category'] ] ?? 0 ) + 1;
		}
		return $counts;
	}

	public function size(): int {
		$this->load();
		return count( $this->data['bots'] );
	}

	private function load(): void {
		if ( null !== $this->data ) {
			return;
		}
		$data                  = is_array( $this->source ) ? $this->source : require $this->source;
		$data['file_patterns'] = count( $data['patterns'] );
		$this->always          = $data['always'];
		$this->version         = $data['version'];
		$this->data            = $data;
		if ( function_exists( 'has_filter' ) && has_filter( self::FILTER ) ) {
			$this->apply_filter();
		}
	}

	/**
	 * Takes in what the filter changed: entries replaced, added or removed, and
	 * the patterns of those that bring a "match". Such patterns are few and are
	 * tried on every User-Agent; one that does not compile is left out.
	 */
	private function apply_filter(): void {
		$bots     = $this->data['bots'];
		$filtered = apply_filters( self::FILTER, $bots );
		if ( ! is_array( $filtered ) ) {
			return;
		}
		$changes = array();
		foreach ( $bots as $name => $unused ) {
			if ( ! isset( $filtered[ $name ] ) ) {
				$this->dropped[ $name ] = true;
				unset( $this->data['bots'][ $name ] );
				$changes[ $name ] = null;
			}
		}
		foreach ( $filtered as $name => $entry ) {
			$name = (string) $name;
			if ( ( $bots[ $name ] ?? null ) === $entry || '' === $name || ! is_array( $entry ) ) {
				continue;
			}
			$bot = $this->clean_entry( $entry, $bots[ $name ] ?? array() );
			$this->data['bots'][ $name ] = $bot;
			$changes[ $name ]            = $bot;
			if ( ! array_key_exists( 'match', $entry ) ) {
				continue;
			}
			$this->dropped[ $name ] = true;
			foreach ( (array) $entry['match'] as $fragment ) {
				$pattern = '~' . str_replace( '~', '\~', (string) $fragment ) . '~i';
				if ( '' === (string) $fragment || false === @preg_match( $pattern, '' ) ) {
					_doing_it_wrong( __METHOD__, esc_html( sprintf( 'The pattern of catalogue entry %s does not compile.', $name ) ), '1.1.0' );
					continue;
				}
				$this->always[]             = count( $this->data['patterns'] );
				$this->data['patterns'][]   = array( $pattern, $name );
			}
		}
		if ( $changes ) {
			ksort( $changes );
			$this->version .= '+' . substr( hash( 'sha256', serialize( $changes ) ), 0, 8 );
		}
	}

	/** An entry from the filter with every field present and valid; missing fields come from $base. */
	private function clean_entry( array $entry, array $base ): array {
		$pick     = static fn( string $field, $fallback ) => $entry[ $field ] ?? $base[ $field ] ?? $fallback;
		$category = (string) $pick( 'category', 'other' );
		$purpose  = (string) $pick( 'purpose', 'other' );
		$bot      = array(
			'operator' => (string) $pick( 'operator', '' ),
			'category' => isset( self::CATEGORIES[ $category ] ) ? $category : 'other',
			'purpose'  => isset( self::PURPOSES[ $purpose ] ) ? $purpose : 'other',
			'tokens'   => array_values( array_filter( array_map( 'strval', (array) $pick( 'tokens', array() ) ), 'strlen' ) ),
		);
		$verify = $pick( 'verify', null );
		if ( is_array( $verify ) ) {
			$bot['verify'] = $verify;
		}
		return $bot;
	}
}
