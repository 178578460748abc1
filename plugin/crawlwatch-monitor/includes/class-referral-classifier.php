<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Tells whether a person was sent by an AI assistant, from the request's
 * Referer and, when that names no assistant, its utm_source; the assistants
 * are those of data/ai-referrers.php, as the crawlwatch_monitor_ai_referrers
 * filter leaves them. Hosts are looked up, never matched by pattern: a host
 * counts only as the listed one or a subdomain of it, so
 * "chatgpt.com.evil.example" and "evilchatgpt.com" send nobody.
 */
final class Referral_Classifier {
	public const FILTER = 'crawlwatch_monitor_ai_referrers';

	// Real referrers are a URL; a longer header is cut rather than parsed whole.
	private const MAX_REFERRER_LENGTH = 2048;
	private const MAX_UTM_LENGTH      = 200;
	private const MAX_NAME_LENGTH     = 64;
	// The listed hosts have at most this many labels; longer referrer hosts are
	// looked up from their last labels only.
	private const MAX_LABELS = 6;

	/** @var array<string, string>|null source name => operator */
	private ?array $operators = null;
	/** @var array<string, array<string, string>> host => path prefix ('' for the whole host) => source */
	private array $hosts = array();
	/** @var array<string, string> Android package => source */
	private array $apps = array();
	/** @var array<string, string> lower-case utm_source value => source */
	private array $utm = array();

	/**
	 * @param string|array $source the data file, or its entries
	 */
	public function __construct( private string|array $source ) {}

	/**
	 * The assistant that sent the request, or null. A referrer from the site
	 * itself is a move between its pages, counted when the person arrived:
	 * never a referral, whatever utm_source the address still carries
	 * (pagination links keep the query they were reached with).
	 *
	 * @param string $referrer   the Referer header, '' when there is none
	 * @param string $utm_source the utm_source query value, '' when there is none
	 * @param string $own_host   the site's host
	 * @return array{source: string, operator: string}|null
	 */
	public function classify( string $referrer, string $utm_source, string $own_host ): ?array {
		$from = '' === $referrer ? null : self::parse( $referrer );
		// Checked before the assistants are read: most referrers are the site's own pages.
		if ( null !== $from && 'android-app' !== $from['scheme'] && self::same_site( $from['host'], $own_host ) ) {
			return null;
		}
		if ( null === $from && '' === $utm_source ) {
			return null;
		}
		$this->load();
		$name = null === $from ? null : $this->by_referrer( $from );
		if ( null === $name && '' !== $utm_source ) {
			$name = $this->utm[ strtolower( trim( substr( $utm_source, 0, self::MAX_UTM_LENGTH ) ) ) ] ?? null;
		}
		return null === $name ? null : array(
			'source'   => $name,
			'operator' => $this->operators[ $name ],
		);
	}

	/** @param array{scheme: string, host: string, path: string} $from */
	private function by_referrer( array $from ): ?string {
		if ( 'android-app' === $from['scheme'] ) {
			return $this->apps[ $from['host'] ] ?? null;
		}
		$labels = explode( '.', $from['host'] );
		$count  = count( $labels );
		// The top-level label alone is never a listed host.
		for ( $i = max( 0, $count - self::MAX_LABELS ); $i < $count - 1; $i++ ) {
			$found = null;
			$best  = -1;
			// The longest path that the referrer's path lies under wins; the whole host has the shortest.
			foreach ( $this->hosts[ implode( '.', array_slice( $labels, $i ) ) ] ?? array() as $prefix => $name ) {
				$prefix = (string) $prefix;
				if ( strlen( $prefix ) > $best && ( '' === $prefix || $from['path'] === $prefix || str_starts_with( $from['path'], $prefix . '/' ) ) ) {
					$found = $name;
					$best  = strlen( $prefix );
				}
			}
			if ( null !== $found ) {
				return $found;
			}
		}
		return null;
	}

	/**
	 * The scheme, host and path of an absolute http(s) or android-app
	 * referrer, host and path in lower case; null for anything else.
	 *
	 * @return array{scheme: string, host: string, path: string}|null
	 */
	private static function parse( string $referrer ): ?array {
		$parts = parse_url( substr( $referrer, 0, self::MAX_REFERRER_LENGTH ) );
		if ( ! is_array( $parts ) || ! isset( $parts['scheme'], $parts['host'] ) ) {
			return null;
		}
		$scheme = strtolower( $parts['scheme'] );
		if ( ! in_array( $scheme, array( 'http', 'https', 'android-app' ), true ) ) {
			return null;
		}
		return array(
			'scheme' => $scheme,
			'host'   => rtrim( strtolower( $parts['host'] ), '.' ),
			'path'   => rtrim( strtolower( $parts['path'] ?? '' ), '/' ),
		);
	}

	/** Whether two hosts are the same site, with or without "www.". */
	private static function same_site( string $host, string $own_host ): bool {
		$bare = static fn( string $h ) => preg_replace( '/^www\./', '', rtrim( strtolower( $h ), '.' ) );
		return '' !== $own_host && $bare( $host ) === $bare( $own_host );
	}

	/**
	 * Indexes the assistants. The shipped file is written in the indexed form
	 * (lower case, no spaces: its test checks it) and is read as it is; what a
	 * filter returns is first brought to that form. This runs on every
	 * request from another site's page, so it is kept to plain loops.
	 */
	private function load(): void {
		if ( null !== $this->operators ) {
			return;
		}
		$entries = is_array( $this->source ) ? $this->source : require $this->source;
		$trusted = ! is_array( $this->source );
		if ( function_exists( 'has_filter' ) && has_filter( self::FILTER ) ) {
			$filtered = apply_filters( self::FILTER, $entries );
			$trusted  = $trusted && $filtered === $entries;
			$entries  = is_array( $filtered ) ? $filtered : $entries;
		}
		if ( ! $trusted ) {
			$entries = self::normalised( $entries );
		}
		$this->operators = array();
		foreach ( $entries as $name => $entry ) {
			$this->operators[ $name ] = $entry['operator'];
			foreach ( $entry['hosts'] as $listed ) {
				$slash  = strpos( $listed, '/' );
				$host   = false === $slash ? $listed : substr( $listed, 0, $slash );
				$prefix = false === $slash ? '' : substr( $listed, $slash );
				$this->hosts[ $host ][ $prefix ] ??= $name;
				if ( '' === $prefix ) {
					$this->utm[ $host ] ??= $name;
				}
			}
			foreach ( $entry['apps'] ?? array() as $package ) {
				$this->apps[ $package ] ??= $name;
			}
			foreach ( $entry['utm'] ?? array() as $value ) {
				$this->utm[ $value ] ??= $name;
			}
		}
	}

	/**
	 * Entries as a filter may leave them, in the indexed form: names and
	 * operators trimmed and bounded (an empty operator is the source's name),
	 * hosts, apps and utm_source values as lower-case texts, a host's path
	 * with one leading and no trailing slash. Anything else is left out.
	 */
	private static function normalised( array $entries ): array {
		$texts = static function ( $list ): array {
			$clean = array();
			foreach ( (array) $list as $value ) {
				$value = is_scalar( $value ) ? strtolower( trim( (string) $value ) ) : '';
				if ( '' !== $value ) {
					$clean[] = $value;
				}
			}
			return $clean;
		};
		$bounded = static fn( string $text ): string => mb_substr( trim( $text ), 0, self::MAX_NAME_LENGTH );
		$result  = array();
		foreach ( $entries as $name => $entry ) {
			$name = $bounded( (string) $name );
			if ( '' === $name || ! is_array( $entry ) ) {
				continue;
			}
			$hosts = array();
			foreach ( $texts( $entry['hosts'] ?? array() ) as $listed ) {
				[ $host, $path ] = array_pad( explode( '/', $listed, 2 ), 2, '' );
				$host            = rtrim( $host, '.' );
				$path            = trim( $path, '/' );
				if ( '' !== $host ) {
					$hosts[] = '' === $path ? $host : $host . '/' . $path;
				}
			}
			$operator        = $bounded( is_scalar( $entry['operator'] ?? null ) ? (string) $entry['operator'] : '' );
			$result[ $name ] = array(
				'operator' => '' === $operator ? $name : $operator,
				'hosts'    => $hosts,
				'apps'     => $texts( $entry['apps'] ?? array() ),
				'utm'      => $texts( $entry['utm'] ?? array() ),
			);
		}
		return $result;
	}
}
