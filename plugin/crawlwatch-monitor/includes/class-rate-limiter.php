<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Counts failed key checks per client address so a key can't be guessed:
 * after LIMIT failures within WINDOW seconds the address is refused until
 * the window ends. Addresses are kept only as a keyed hash.
 */
final class Rate_Limiter {
	public const LIMIT  = 10;
	public const WINDOW = 60;

	public function is_blocked( string $address ): bool {
		$entry = get_transient( $this->key( $address ) );
		return is_array( $entry ) && (int) ( $entry['count'] ?? 0 ) >= self::LIMIT;
	}

	public function record_failure( string $address ): void {
		$key   = $this->key( $address );
		$entry = get_transient( $key );
		if ( ! is_array( $entry ) ) {
			$entry = array( 'count' => 0, 'until' => time() + self::WINDOW );
		}
		++$entry['count'];
		// The window is fixed from the first failure, not renewed by each one.
		set_transient( $key, $entry, max( 1, (int) $entry['until'] - time() ) );
	}

	public function reset( string $address ): void {
		delete_transient( $this->key( $address ) );
	}

	/** The address the request came from; forwarded headers can be forged, so only the peer counts. */
	public static function client_address(): string {
		$address = $_SERVER['REMOTE_ADDR'] ?? '';
		return is_string( $address ) ? $address : '';
	}

	private function key( string $address ): string {
		return 'crawlwatch_monitor_fail_' . substr( hash_hmac( 'sha256', $address, wp_salt( 'nonce' ) ), 0, 24 );
	}
}
