<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The first day the plugin recorded: before it no visit can be known, so
 * the dashboard does not read an empty period before it as a fall, nor the
 * change from it as growth. It is the day the plugin was first activated,
 * or the oldest day it holds if that is earlier (sites that had the plugin
 * before this day was noted, or visits imported from elsewhere).
 */
final class Recording_Start {
	public const OPTION = 'crawlwatch_monitor_recording_since';

	public function __construct( private Schema $schema, private \DateTimeZone $zone ) {}

	/** Notes today, unless a day was noted already (a reactivation keeps the first). */
	public function mark(): void {
		add_option( self::OPTION, Dates::today( $this->zone ), '', false );
	}

	/** The first day recorded ("Y-m-d"), or null while neither a note nor a visit says it. */
	public function day(): ?string {
		global $wpdb;
		// The daily sums are kept for good; the raw rows hold the days not rolled up yet.
		$days = array(
			get_option( self::OPTION ),
			$wpdb->get_var( "SELECT MIN(day) FROM {$this->schema->daily_bots()}" ),
			$wpdb->get_var( "SELECT MIN(day) FROM {$this->schema->visits()}" ),
		);
		$days = array_filter( $days, array( Dates::class, 'is_day' ) );
		return $days ? min( $days ) : null;
	}
}
