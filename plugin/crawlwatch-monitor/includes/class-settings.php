<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/** The owner's choices: how long raw visits are kept, which paths are never recorded. */
final class Settings {
	public const OPTION            = 'crawlwatch_monitor_settings';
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
			)
		);
	}

	private function all(): array {
		$value = get_option( self::OPTION, array() );
		return is_array( $value ) ? $value : array();
	}
}
