<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The address ranges crawler operators publish, per set (googlebot, bing,
 * openai, …): the snapshot shipped in data/ip-ranges/, replaced by a newer
 * copy that the weekly refresh fetched from the operator's own address.
 *
 * The refresh takes HTTPS only (a loopback address is let through, for tests),
 * reads at most MAX_BYTES, and keeps a set's new copy only when every source of
 * the set answered with the expected shape; otherwise the last good copy
 * stays, and without one the snapshot.
 */
final class Crawler_Ranges {
	public const HOOK          = 'crawlwatch_monitor_refresh_ranges';
	public const OPTION        = 'crawlwatch_monitor_ranges';
	public const SOURCES_FILTER = 'crawlwatch_monitor_range_sources';
	public const SNAPSHOT_TIME = 1787356800; // 2026-08-22, when data/ip-ranges/ was taken
	private const MAX_BYTES    = 1048576;
	private const TIMEOUT      = 15;

	// Sets whose operator publishes a file: JSON {"prefixes": [{"ipv4Prefix"|"ipv6Prefix": …}]} or one CIDR a line.
	private const SOURCES = array(
		'googlebot'     => array( 'https://developers.google.com/search/apis/ipranges/googlebot.json' ),
		'bing'          => array( 'https://www.bing.com/toolbox/bingbot.json' ),
		'openai'        => array( 'https://openai.com/gptbot.json', 'https://openai.com/searchbot.json', 'https://openai.com/chatgpt-user.json' ),
		'perplexity'    => array( 'https://www.perplexity.ai/perplexitybot.json', 'https://www.perplexity.ai/perplexity-user.json' ),
		'duckduckbot'   => array( 'https://duckduckgo.com/duckduckbot.json' ),
		'duckassistbot' => array( 'https://duckduckgo.com/duckassistbot.json' ),
		'telegram'      => array( 'https://core.telegram.org/resources/cidr.txt' ),
	);

	public const SETS = array( 'googlebot', 'bing', 'openai', 'perplexity', 'duckduckbot', 'duckassistbot', 'facebook', 'twitter', 'telegram' );

	/** @var array<string, Address_Ranges> */
	private array $loaded = array();

	public function __construct( private string $snapshot_dir ) {}

	public function register(): void {
		add_action( self::HOOK, array( $this, 'refresh' ) );
	}

	public static function schedule(): void {
		if ( ! wp_next_scheduled( self::HOOK ) ) {
			wp_schedule_event( time() + 600, 'weekly', self::HOOK );
		}
	}

	public static function unschedule(): void {
		wp_unschedule_hook( self::HOOK );
	}

	/** The ranges of a set, or null for a set we do not know. */
	public function ranges( string $set ): ?Address_Ranges {
		if ( ! in_array( $set, self::SETS, true ) ) {
			return null;
		}
		if ( ! isset( $this->loaded[ $set ] ) ) {
			$stored = get_option( self::OPTION, array() );
			$copy   = is_array( $stored ) ? ( $stored[ $set ] ?? null ) : null;
			if ( is_array( $copy ) && ( $copy['fetched'] ?? 0 ) > self::SNAPSHOT_TIME && is_array( $copy['cidrs'] ?? null ) ) {
				$this->loaded[ $set ] = new Address_Ranges( $copy['cidrs'] );
			} else {
				$this->loaded[ $set ] = $this->snapshot( $set );
			}
		}
		return $this->loaded[ $set ];
	}

	public function contains( string $set, string $address ): bool {
		return (bool) $this->ranges( $set )?->contains( $address );
	}

	private function snapshot( string $set ): Address_Ranges {
		$text = '';
		foreach ( array( 'ipv4', 'ipv6' ) as $family ) {
			$file = $this->snapshot_dir . '/' . $set . '-' . $family . '.txt';
			if ( is_readable( $file ) ) {
				$text .= file_get_contents( $file ) . "\n";
			}
		}
		return Address_Ranges::parse_lines( $text ) ?? new Address_Ranges( array() );
	}

	/**
	 * Fetches every set that has sources and keeps the good ones.
	 *
	 * @return array<string, string> per set: "updated" or why the copy in use was kept
	 */
	public function refresh(): array {
		/**
		 * The addresses each set is fetched from; tests point them at a local server.
		 *
		 * @param array<string, string[]> $sources
		 */
		$sources = apply_filters( self::SOURCES_FILTER, self::SOURCES );
		$stored  = get_option( self::OPTION, array() );
		$stored  = is_array( $stored ) ? $stored : array();
		$outcome = array();
		foreach ( (array) $sources as $set => $urls ) {
			if ( ! in_array( $set, self::SETS, true ) ) {
				continue;
			}
			$cidrs = array();
			$error = '';
			foreach ( (array) $urls as $url ) {
				$found = $this->fetch( (string) $url );
				if ( is_string( $found ) ) {
					$error = $found;
					break;
				}
				array_push( $cidrs, ...$found );
			}
			if ( '' === $error && array() === $cidrs ) {
				$error = 'no ranges';
			}
			if ( '' !== $error ) {
				$outcome[ $set ] = $error;
				continue;
			}
			$stored[ $set ]  = array(
				'fetched' => time(),
				'cidrs'   => array_values( array_unique( $cidrs ) ),
			);
			$outcome[ $set ] = 'updated';
			unset( $this->loaded[ $set ] );
		}
		update_option( self::OPTION, $stored, false );
		return $outcome;
	}

	/** @return string[]|string the CIDRs of one source, or why they were refused */
	private function fetch( string $url ) {
		$parts    = wp_parse_url( $url );
		$scheme   = is_array( $parts ) ? ( $parts['scheme'] ?? '' ) : '';
		$host     = is_array( $parts ) ? trim( $parts['host'] ?? '', '[]' ) : '';
		$loopback = in_array( $host, array( '127.0.0.1', '::1', 'localhost' ), true );
		if ( 'https' !== $scheme && ! ( 'http' === $scheme && $loopback ) ) {
			return 'not https';
		}
		$response = wp_remote_get(
			$url,
			array(
				'timeout'             => self::TIMEOUT,
				'redirection'         => 0,
				'limit_response_size' => self::MAX_BYTES + 1,
				'sslverify'           => true,
			)
		);
		if ( is_wp_error( $response ) ) {
			return 'unreachable';
		}
		if ( 200 !== wp_remote_retrieve_response_code( $response ) ) {
			return 'status ' . wp_remote_retrieve_response_code( $response );
		}
		$body = wp_remote_retrieve_body( $response );
		if ( strlen( $body ) > self::MAX_BYTES ) {
			return 'too large';
		}
		$cidrs = self::parse( $body );
		return null === $cidrs ? 'unexpected shape' : $cidrs;
	}

	/**
	 * The CIDRs of an operator's file: JSON with "prefixes" (Google, Bing,
	 * OpenAI, Perplexity, DuckDuckGo) or one CIDR a line (Telegram). Null when
	 * any part is not what it should be.
	 *
	 * @return string[]|null
	 */
	public static function parse( string $body ): ?array {
		$json = json_decode( $body, true );
		if ( is_array( $json ) ) {
			if ( ! isset( $json['prefixes'] ) || ! is_array( $json['prefixes'] ) ) {
				return null;
			}
			$cidrs = array();
			foreach ( $json['prefixes'] as $prefix ) {
				$cidr = is_array( $prefix ) ? ( $prefix['ipv4Prefix'] ?? $prefix['ipv6Prefix'] ?? null ) : null;
				if ( ! is_string( $cidr ) || ! str_contains( $cidr, '/' ) || ( new Address_Ranges( array( $cidr ) ) )->is_empty() ) {
					return null;
				}
				$cidrs[] = $cidr;
			}
			return $cidrs;
		}
		$cidrs = array();
		foreach ( preg_split( '/\R/', trim( $body ) ) as $line ) {
			$line = trim( $line );
			if ( '' === $line ) {
				continue;
			}
			if ( ! str_contains( $line, '/' ) || null === Address_Ranges::parse_lines( $line ) ) {
				return null;
			}
			$cidrs[] = $line;
		}
		return $cidrs;
	}
}
