<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The API key. Keys are 192 random bits, so a plain SHA-256 of the key is
 * all the database keeps: it gives nothing away, and it does not change when
 * WordPress's salts are rotated. Checks compare hashes in constant time. A
 * key defined in wp-config.php as CRAWLWATCH_MONITOR_API_KEY takes the place
 * of the stored one.
 *
 * Release 1.0.0 stored an HMAC keyed by the salts; such a hash still opens
 * the API and is replaced by the plain form at its first use. Until then a
 * change of the salts would refuse the key: that is noticed (a fingerprint of
 * the salts is kept beside it) and said on the settings page and in refusals.
 */
final class Auth {
	public const HASH_OPTION    = 'crawlwatch_monitor_key_hash';
	// The clear key of a fresh generation, until an administrator has seen it
	// once or KEEP_SECONDS have passed: array( 'key' => …, 'until' => time ),
	// then array( 'expired' => true ) if nobody saw it.
	public const PENDING_OPTION = 'crawlwatch_monitor_new_key';
	public const SALTS_OPTION   = 'crawlwatch_monitor_salts_seen';
	public const FORGET_HOOK    = 'crawlwatch_monitor_forget_key';
	public const CONSTANT       = 'CRAWLWATCH_MONITOR_API_KEY';
	public const KEEP_SECONDS   = DAY_IN_SECONDS;
	private const PREFIX        = 'sha256:';

	public function register(): void {
		add_action( self::FORGET_HOOK, array( $this, 'forget_unseen_key' ) );
		// The daily purge also looks, should the single event have been lost.
		add_action( Retention::PURGE_HOOK, array( $this, 'forget_unseen_key' ) );
	}

	public function uses_constant(): bool {
		return defined( self::CONSTANT ) && is_string( constant( self::CONSTANT ) ) && '' !== constant( self::CONSTANT );
	}

	public function check( mixed $given ): bool {
		if ( ! is_string( $given ) || '' === $given ) {
			return false;
		}
		if ( $this->uses_constant() ) {
			return hash_equals( self::hash( constant( self::CONSTANT ) ), self::hash( $given ) );
		}
		$stored = get_option( self::HASH_OPTION );
		if ( ! is_string( $stored ) || '' === $stored ) {
			return false;
		}
		if ( str_starts_with( $stored, self::PREFIX ) ) {
			return hash_equals( $stored, self::hash( $given ) );
		}
		if ( ! hash_equals( $stored, self::legacy_hash( $given ) ) ) {
			return false;
		}
		update_option( self::HASH_OPTION, self::hash( $given ), true );
		delete_option( self::SALTS_OPTION );
		return true;
	}

	/** A key of release 1.0.0 that the salts' rotation has made unusable. */
	public function salts_changed(): bool {
		$stored = get_option( self::HASH_OPTION );
		$seen   = get_option( self::SALTS_OPTION );
		return ! $this->uses_constant() && is_string( $stored ) && '' !== $stored && ! str_starts_with( $stored, self::PREFIX )
			&& is_string( $seen ) && ! hash_equals( $seen, self::salts_fingerprint() );
	}

	/** Notes the salts a legacy hash depends on, once, when the schema is upgraded. */
	public function note_salts(): void {
		$stored = get_option( self::HASH_OPTION );
		if ( is_string( $stored ) && '' !== $stored && ! str_starts_with( $stored, self::PREFIX ) ) {
			add_option( self::SALTS_OPTION, self::salts_fingerprint(), '', false );
		}
		$pending = get_option( self::PENDING_OPTION );
		if ( is_string( $pending ) ) {
			// 1.0.0 kept a clear key until someone saw it: from now on, a day at most.
			$this->keep_pending( $pending );
		}
	}

	/** Replaces the key; the old one stops working at once. Returns the new key. */
	public function regenerate_key(): string {
		$key = 'cwm_' . bin2hex( random_bytes( 24 ) );
		update_option( self::HASH_OPTION, self::hash( $key ), true );
		delete_option( self::SALTS_OPTION );
		$this->keep_pending( $key );
		return $key;
	}

	/** Makes a key on first activation; a key that exists already is kept. */
	public function ensure_key(): void {
		if ( ! $this->uses_constant() && ! get_option( self::HASH_OPTION ) ) {
			$this->regenerate_key();
		}
	}

	public function has_pending_key(): bool {
		return null !== $this->pending_key();
	}

	/** True when a key was made but nobody saw it in time: it is gone, a new one is needed. */
	public function pending_key_expired(): bool {
		$pending = get_option( self::PENDING_OPTION );
		return is_array( $pending ) && ( ! empty( $pending['expired'] ) || null === $this->pending_key() );
	}

	/** The freshly generated key, once: it is forgotten as it is handed out. */
	public function take_pending_key(): ?string {
		$key = $this->pending_key();
		if ( null !== $key ) {
			delete_option( self::PENDING_OPTION );
		}
		return $key;
	}

	/** WP-Cron, a day after a key was made: the clear key goes if nobody took it. */
	public function forget_unseen_key(): void {
		$pending = get_option( self::PENDING_OPTION );
		if ( is_array( $pending ) && isset( $pending['key'] ) && null === $this->pending_key() ) {
			update_option( self::PENDING_OPTION, array( 'expired' => true ), false );
		}
	}

	private function pending_key(): ?string {
		$pending = get_option( self::PENDING_OPTION );
		if ( ! is_array( $pending ) || ! is_string( $pending['key'] ?? null ) || (int) ( $pending['until'] ?? 0 ) <= time() ) {
			return null;
		}
		return $pending['key'];
	}

	private function keep_pending( string $key ): void {
		$until = time() + self::KEEP_SECONDS;
		update_option( self::PENDING_OPTION, array( 'key' => $key, 'until' => $until ), false );
		wp_schedule_single_event( $until + 1, self::FORGET_HOOK );
	}

	private static function hash( string $key ): string {
		return self::PREFIX . hash( 'sha256', $key );
	}

	private static function legacy_hash( string $key ): string {
		return hash_hmac( 'sha256', $key, wp_salt( 'auth' ) . '|crawlwatch-monitor' );
	}

	private static function salts_fingerprint(): string {
		return hash_hmac( 'sha256', 'salts', wp_salt( 'auth' ) );
	}
}
