<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The owner's choices: how long raw visits are kept, which paths are never
 * recorded, and behind which proxies the client's address is found.
 */
final class Settings {
	public const OPTION            = 'crawlwatch_monitor_settings';
	public const PROXIES_CONSTANT  = 'CRAWLWATCH_MONITOR_TRUSTED_PROXIES';
	public const HEADER_CONSTANT   = 'CRAWLWATCH_MONITOR_CLIENT_IP_HEADER';
	private const MAX_PROXIES      = 50;
	public const RETENTION_CHOICES = array( 30, 90, 180, 365, 730 );
	public const DEFAULT_RETENTION = 90;
	private const MAX_IGNORED      = 50;

	public function retention_days(): int {
		$days = (int) ( $this->all()['retention_days'] ?? self::DEFAULT_RETENTION );
		return in_array( $days, self::RETENTION_CHOICES, true ) ? $days : self::DEFAULT_RETENTION;
	}

	/** @return string[] path prefixes, each starting with "/" */
	public function ignored_paths(): array {
		$paths = $this->all()['ignored_paths'] ?? array();
		return is_array( $paths ) ? array_values( array_filter( $paths, 'is_string' ) ) : array();
	}

	public function is_ignored( string $request_uri ): bool {
		$path = (string) strtok( $request_uri, '?' );
		foreach ( $this->ignored_paths() as $prefix ) {
			if ( str_starts_with( $path, $prefix ) ) {
				return true;
			}
		}
		return false;
	}

	/** @return string[] trusted proxy addresses and CIDRs, from wp-config.php or the settings page */
	public function trusted_proxies(): array {
		$text = defined( self::PROXIES_CONSTANT ) ? (string) constant( self::PROXIES_CONSTANT ) : (string) ( $this->all()['trusted_proxies'] ?? '' );
		return self::clean_proxies( $text );
	}

	/** The header a trusted proxy writes the client's address in (e.g. X-Forwarded-For), or ''. */
	public function client_ip_header(): string {
		$header = defined( self::HEADER_CONSTANT ) ? (string) constant( self::HEADER_CONSTANT ) : (string) ( $this->all()['client_ip_header'] ?? '' );
		return self::clean_header( $header );
	}

	/** Whether wp-config.php sets the proxy settings, which the settings page then only shows. */
	public function proxies_from_constants(): bool {
		return defined( self::PROXIES_CONSTANT ) || defined( self::HEADER_CONSTANT );
	}

	/** Saves the proxy settings the form sent, keeping only valid addresses and header names. */
	public function save_proxies( string $proxies_text, string $header ): void {
		$all                     = $this->all();
		$all['trusted_proxies']  = implode( ', ', self::clean_proxies( $proxies_text ) );
		$all['client_ip_header'] = self::clean_header( $header );
		update_option( self::OPTION, $all );
	}

	/** @return string[] */
	private static function clean_proxies( string $text ): array {
		$valid = array();
		foreach ( preg_split( '/[\s,]+/', $text, -1, PREG_SPLIT_NO_EMPTY ) as $item ) {
			if ( ! ( new Address_Ranges( array( $item ) ) )->is_empty() ) {
				$valid[] = $item;
			}
		}
		return array_slice( array_values( array_unique( $valid ) ), 0, self::MAX_PROXIES );
	}

	private static function clean_header( string $header ): string {
		$header = trim( $header );
		return 1 === preg_match( '/^[A-Za-z][A-Za-z0-9-]{0,63}$/', $header ) ? $header : '';
	}

	/**
	 * Stores the defaults as an autoloaded option, so a crawler's request
	 * reads them from memory rather than asking the database for a missing row.
	 */
	public function add_defaults(): void {
		add_option( self::OPTION, array( 'retention_days' => self::DEFAULT_RETENTION, 'ignored_paths' => array() ) );
	}

	/** Saves what the settings form sent, keeping only valid values. */
	public function save( int $retention_days, string $ignored_text ): void {
		$paths = array();
		foreach ( preg_split( '/\R/', $ignored_text ) as $line ) {
			$line = trim( $line );
			// Printable ASCII only: request paths arrive percent-encoded.
			if ( '' === $line || ! str_starts_with( $line, '/' ) || 1 !== preg_match( '/^[\x21-\x7e]{1,200}$/', $line ) ) {
				continue;
			}
			$paths[] = $line;
		}
		update_option(
			self::OPTION,
			array(
				'retention_days' => in_array( $retention_days, self::RETENTION_CHOICES, true ) ? $retention_days : self::DEFAULT_RETENTION,
				'ignored_paths'  => array_slice( array_values( array_unique( $paths ) ), 0, self::MAX_IGNORED ),
			) + $this->all()
		);
	}

	private function all(): array {
		$value = get_option( self::OPTION, array() );
		return is_array( $value ) ? $value : array();
	}
}
