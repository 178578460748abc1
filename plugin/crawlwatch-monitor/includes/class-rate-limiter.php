<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Limits wrong keys so a key can't be guessed and the site can't be flooded
 * with key checks: LIMIT a minute from one client address, SITE_LIMIT a
 * minute for the whole site, whatever the addresses; a minute counted from
 * the first wrong key, as a window that the next ones don't renew. Only wrong keys are
 * counted and refused; the right key always passes, so nobody can lock the
 * owner out, even from a shared address (a proxy, a CDN).
 *
 * Each count is one atomic statement on one row of the plugin's own table;
 * once the site's cap is reached no address gets a row of its own, so the
 * table never holds more than SITE_LIMIT rows a minute. Addresses are kept
 * only as a keyed hash.
 */
final class Rate_Limiter {
	public const LIMIT      = 10;
	public const SITE_LIMIT = 100;
	public const WINDOW     = 60;
	private const SITE      = 'site';

	public function __construct( private Schema $schema ) {}

	/** Counts a wrong key from $address; true when it passes a limit and is to be refused. */
	public function refuse_failure( string $address ): bool {
		$now  = time();
		$site = $this->count( self::SITE, $now );
		if ( 1 === $site ) {
			$this->forget_before( $now - self::WINDOW );
		}
		return $site > self::SITE_LIMIT || $this->count( $this->bucket( $address ), $now ) > self::LIMIT;
	}

	/** Forgets every count (the tests start from none). */
	public function reset(): void {
		global $wpdb;
		$wpdb->query( "DELETE FROM {$this->schema->failures()}" );
	}

	/**
	 * The peer's address. Callers count per client address as Client_Address
	 * finds it behind the trusted proxies (a forwarded header from anyone
	 * else can be forged), and fall back on this when it finds none.
	 */
	public static function client_address(): string {
		$address = $_SERVER['REMOTE_ADDR'] ?? '';
		return is_string( $address ) ? $address : '';
	}

	/**
	 * Adds one to $bucket's count (starting again at 1 once its window has
	 * passed) and returns the new count, in one statement: LAST_INSERT_ID(expr)
	 * hands the updated value back on the same connection. The assignments
	 * run left to right: the count still sees the old window's start.
	 */
	private function count( string $bucket, int $now ): int {
		global $wpdb;
		$changed = $wpdb->query(
			$wpdb->prepare(
				"INSERT INTO {$this->schema->failures()} (bucket, since, failures) VALUES (%s, %d, 1)
				ON DUPLICATE KEY UPDATE failures = LAST_INSERT_ID(IF(VALUES(since) < since + %d, failures + 1, 1)),
					since = IF(VALUES(since) < since + %d, since, VALUES(since))",
				$bucket,
				$now,
				self::WINDOW,
				self::WINDOW
			)
		);
		if ( false === $changed ) {
			// A table we can't write is no reason to let guesses through unlimited.
			return PHP_INT_MAX;
		}
		return 1 === $changed ? 1 : (int) $wpdb->insert_id;
	}

	private function forget_before( int $time ): void {
		global $wpdb;
		$wpdb->query( $wpdb->prepare( "DELETE FROM {$this->schema->failures()} WHERE since < %d", $time ) );
	}

	private function bucket( string $address ): string {
		return substr( hash_hmac( 'sha256', $address, wp_salt( 'nonce' ) ), 0, 32 );
	}
}
