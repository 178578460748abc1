<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Limits wrong keys so a key can't be guessed and the site can't be flooded
 * with key checks: LIMIT a minute from one client address, SITE_LIMIT a
 * minute for the whole site, whatever the addresses. Only wrong keys are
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
	private const SITE      = 'site';

	public function __construct( private Schema $schema ) {}

	/** Counts a wrong key from $address; true when it passes a limit and is to be refused. */
	public function refuse_failure( string $address ): bool {
		$minute = intdiv( time(), 60 );
		$site   = $this->count( self::SITE, $minute );
		if ( 1 === $site ) {
			$this->forget_before( $minute );
		}
		return $site > self::SITE_LIMIT || $this->count( $this->bucket( $address ), $minute ) > self::LIMIT;
	}

	/** Forgets every count (the tests start from none). */
	public function reset(): void {
		global $wpdb;
		$wpdb->query( "DELETE FROM {$this->schema->failures()}" );
	}

	/**
	 * The address the request came from. Forwarded headers can be forged, so
	 * only the peer counts; every caller reads it here.
	 */
	public static function client_address(): string {
		$address = $_SERVER['REMOTE_ADDR'] ?? '';
		return is_string( $address ) ? $address : '';
	}

	/**
	 * Adds one to $bucket's count of this minute (starting again at 1 in a new
	 * minute) and returns the new count, in one statement: LAST_INSERT_ID(expr)
	 * hands the updated value back on the same connection.
	 */
	private function count( string $bucket, int $minute ): int {
		global $wpdb;
		$changed = $wpdb->query(
			$wpdb->prepare(
				"INSERT INTO {$this->schema->failures()} (bucket, minute, failures) VALUES (%s, %d, 1)
				ON DUPLICATE KEY UPDATE failures = LAST_INSERT_ID(IF(minute = VALUES(minute), failures + 1, 1)), minute = VALUES(minute)",
				$bucket,
				$minute
			)
		);
		if ( false === $changed ) {
			// A table we can't write is no reason to let guesses through unlimited.
			return PHP_INT_MAX;
		}
		return 1 === $changed ? 1 : (int) $wpdb->insert_id;
	}

	private function forget_before( int $minute ): void {
		global $wpdb;
		$wpdb->query( $wpdb->prepare( "DELETE FROM {$this->schema->failures()} WHERE minute < %d", $minute ) );
	}

	private function bucket( string $address ): string {
		return substr( hash_hmac( 'sha256', $address, wp_salt( 'nonce' ) ), 0, 32 );
	}
}
