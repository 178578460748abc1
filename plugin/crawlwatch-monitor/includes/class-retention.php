<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * WP-Cron work: the hourly rollup, and the daily purge of raw visits older
 * than the owner's retention period. The purge deletes in bounded batches and
 * comes back a minute later when rows remain, so no run holds the table long.
 */
final class Retention {
	public const ROLLUP_HOOK = 'crawlwatch_monitor_rollup';
	public const PURGE_HOOK  = 'crawlwatch_monitor_purge';
	private const BATCH      = 5000;
	private const BATCHES    = 20;

	public function __construct( private Visit_Store $store, private Settings $settings, private \DateTimeZone $zone ) {}

	public function register(): void {
		add_action( self::ROLLUP_HOOK, array( $this, 'rollup' ) );
		add_action( self::PURGE_HOOK, array( $this, 'purge' ) );
	}

	public static function schedule(): void {
		if ( ! wp_next_scheduled( self::ROLLUP_HOOK ) ) {
			wp_schedule_event( time() + 300, 'hourly', self::ROLLUP_HOOK );
		}
		if ( ! wp_next_scheduled( self::PURGE_HOOK ) ) {
			wp_schedule_event( time() + 3600, 'daily', self::PURGE_HOOK );
		}
	}

	public static function unschedule(): void {
		// Every event of the hooks, the purge's follow-ups (with an argument) included.
		wp_unschedule_hook( self::ROLLUP_HOOK );
		wp_unschedule_hook( self::PURGE_HOOK );
	}

	public function rollup(): void {
		$this->store->rollup( true );
	}

	/** Returns how many raw visits went. */
	public function purge(): int {
		// Rows are purged only once counted in the daily tables.
		$this->store->rollup( true );
		$cutoff  = Dates::add_days( Dates::today( $this->zone ), -$this->settings->retention_days() );
		$deleted = 0;
		for ( $i = 0; $i < self::BATCHES; $i++ ) {
			$batch    = $this->store->purge_batch( $cutoff, self::BATCH );
			$deleted += $batch;
			if ( $batch < self::BATCH ) {
				return $deleted;
			}
		}
		wp_schedule_single_event( time() + 60, self::PURGE_HOOK, array( 'continued' ) );
		return $deleted;
	}
}
