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
	/** @var array<string, array<int, array{0: string, 1: string}>> host => [path prefix or '', source], prefixes first */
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

	/** @return array<string, string> every source with its operator */
	public function sources(): array {
		$this->load();
		return $this->operators;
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
			foreach ( $this->hosts[ implode( '.', array_slice( $labels, $i ) ) ] ?? array() as [ $prefix, $name ] ) {
				if ( '' === $prefix || $from['path'] === $prefix || str_starts_with( $from['path'], $prefix . '/' ) ) {
					return $name;
				}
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

	private function load(): void {
		if ( null !== $this->operators ) {
			return;
		}
		$entries = is_array( $this->source ) ? $this->source : require $this->source;
		if ( function_exists( 'apply_filters' ) ) {
			$filtered = apply_filters( self::FILTER, $entries );
			$entries  = is_array( $filtered ) ? $filtered : $entries;
		}
		$this->operators = array();
		foreach ( $entries as $name => $entry ) {
			$name = trim( (string) $name );
			if ( '' === $name || ! is_array( $entry ) ) {
				continue;
			}
			$name     = mb_substr( $name, 0, self::MAX_NAME_LENGTH );
			$operator = trim( (string) ( $entry['operator'] ?? '' ) );
			$this->operators[ $name ] = '' === $operator ? $name : mb_substr( $operator, 0, self::MAX_NAME_LENGTH );
			$this->index( $name, $entry );
		}
		// A path is more specific than its host alone.
		foreach ( $this->hosts as $host => $choices ) {
			usort( $choices, static fn( $a, $b ) => strlen( $b[0] ) <=> strlen( $a[0] ) );
			$this->hosts[ $host ] = $choices;
		}
	}

	/** Takes one source's hosts, apps and utm_source values in; the first source to list one keeps it. */
	private function index( string $name, array $entry ): void {
		$texts = static fn( string $field ) => array_filter(
			array_map( static fn( $v ) => strtolower( trim( (string) $v ) ), (array) ( $entry[ $field ] ?? array() ) ),
			'strlen'
		);
		foreach ( $texts( 'hosts' ) as $listed ) {
			[ $host, $path ] = array_pad( explode( '/', $listed, 2 ), 2, '' );
			$host = rtrim( $host, '.' );
			if ( '' === $host ) {
				continue;
			}
			$this->hosts[ $host ][] = array( '' === $path ? '' : '/' . rtrim( $path, '/' ), $name );
			if ( '' === $path ) {
				$this->utm[ $host ] ??= $name;
			}
		}
		foreach ( $texts( 'apps' ) as $package ) {
			$this->apps[ $package ] ??= $name;
		}
		foreach ( $texts( 'utm' ) as $value ) {
			$this->utm[ $value ] ??= $name;
		}
	}
}
