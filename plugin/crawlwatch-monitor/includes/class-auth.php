<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The API key. Only a keyed hash of it is stored (HMAC with the site's own
 * salt), so the database alone never gives the key away; checks compare
 * hashes in constant time. A key defined in wp-config.php as
 * CRAWLWATCH_MONITOR_API_KEY takes the place of the stored one.
 */
final class Auth {
	public const HASH_OPTION    = 'crawlwatch_monitor_key_hash';
	// The clear key of a fresh generation, kept only until an administrator
	// has seen it once on the settings page, then deleted.
	public const PENDING_OPTION = 'crawlwatch_monitor_new_key';
	public const CONSTANT       = 'CRAWLWATCH_MONITOR_API_KEY';

	public function uses_constant(): bool {
		return defined( self::CONSTANT ) && is_string( constant( self::CONSTANT ) ) && '' !== constant( self::CONSTANT );
	}

	public function check( mixed $given ): bool {
		if ( ! is_string( $given ) || '' === $given ) {
			return false;
		}
		$expected = $this->uses_constant() ? self::hash( constant( self::CONSTANT ) ) : get_option( self::HASH_OPTION );
		return is_string( $expected ) && '' !== $expected && hash_equals( $expected, self::hash( $given ) );
	}

	/** Replaces the key; the old one stops working at once. Returns the new key. */
	public function regenerate_key(): string {
		$key = 'cwm_' . bin2hex( random_bytes( 24 ) );
		update_option( self::HASH_OPTION, self::hash( $key ), true );
		update_option( self::PENDING_OPTION, $key, false );
		return $key;
	}

	/** Makes a key on first activation; a key that exists already is kept. */
	public function ensure_key(): void {
		if ( ! $this->uses_constant() && ! get_option( self::HASH_OPTION ) ) {
			$this->regenerate_key();
		}
	}

	public function has_pending_key(): bool {
		return is_string( get_option( self::PENDING_OPTION ) );
	}

	/** The freshly generated key, once: it is forgotten as it is handed out. */
	public function take_pending_key(): ?string {
		$key = get_option( self::PENDING_OPTION );
		delete_option( self::PENDING_OPTION );
		return is_string( $key ) ? $key : null;
	}

	private static function hash( string $key ): string {
		return hash_hmac( 'sha256', $key, wp_salt( 'auth' ) . '|crawlwatch-monitor' );
	}
}
