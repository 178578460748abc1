<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Recorder;
use CrawlwatchMonitor\Retention;
use CrawlwatchMonitor\Robots_Policy;
use CrawlwatchMonitor\Schema;
use CrawlwatchMonitor\Settings;
use CrawlwatchMonitor\Visit_Store;

/** Retention, the cost of a request, the schema's upgrade and the uninstall. */
final class StorageTest extends Test_Case {
	public function test_purge_removes_old_single_visits_in_batches_and_keeps_the_daily_sums(): void {
		$settings = Plugin::instance()->settings();
		$settings->save( 30, '' );
		foreach ( array( '-100 days', '-100 days', '-100 days', '-31 days', '-29 days', '-1 day' ) as $when ) {
			$this->record( $when . ' 12:00', 'Googlebot', 'seo', '/' );
		}
		$this->roll_up_everything();
		$this->record( '-200 days 12:00', 'GPTBot', 'geo_ai', '/late/' ); // not counted in the daily tables yet

		$store = new Visit_Store( Plugin::instance()->schema(), 0 );
		$this->assertSame( 2, $store->purge_batch( self::local_day( '-30 days' ), 2 ), 'a batch stops at its size' );
		$this->assertSame( 5, $this->raw_rows() );
		wp_cache_flush();
		global $wpdb;
		$retention = new Retention( $store, $settings, wp_timezone() );
		$left      = static fn() => $wpdb->get_col( 'SELECT url FROM ' . Plugin::instance()->schema()->visits() . ' ORDER BY id' );
		// The late row is old enough to go, but is not counted in the daily
		// tables until the next run: it stays until then.
		foreach ( array( array( '/', '/', '/late/' ), array( '/', '/' ) ) as $expected ) {
			$retention->purge();
			wp_cache_flush();
			$this->assertSame( $expected, $left(), 'the -29 and -1 day visits stay' );
			$year = $this->keyed( '/stats', array( 'start_date' => self::local_day( '-365 days' ) ) );
			$this->assertSame( 7, $year['total_visits'], 'daily sums outlive the single visits' );
			$this->assertSame( 7, $this->keyed( '/database' )['total_rows'] );
		}
		$settings->save( Settings::DEFAULT_RETENTION, '' );
	}

	/**
	 * A person's request asks nothing of the database; a crawler's writes one
	 * row, and reads the crawler's published ranges for its check (after the
	 * answer has gone, where PHP can send it first).
	 */
	public function test_a_person_costs_no_query_and_a_crawler_one_insert(): void {
		$plugin = Plugin::instance();
		$cases  = array(
			array( self::FIREFOX, '/', array() ),
			array( self::GOOGLEBOT, '/', array( 'SELECT option_value', 'INSERT INTO' ) ),
			array( self::GOOGLEBOT, '/wp-content/uploads/photo.jpg', array() ), // an ignored path
		);
		$plugin->settings()->save( 90, "/wp-content/uploads/\n" );
		wp_cache_flush();
		get_option( Settings::OPTION ); // autoloaded on a real request
		$_SERVER['REMOTE_ADDR'] = '66.249.66.1';
		foreach ( $cases as [ $agent, $url, $expected ] ) {
			$_SERVER['HTTP_USER_AGENT'] = $agent;
			$_SERVER['REQUEST_URI']     = $url;
			$recorder                   = $plugin->new_recorder();
			$statements                 = self::statements_of(
				static function () use ( $recorder ) {
					$recorder->on_template_redirect();
					$recorder->write();
				}
			);
			// The test site's stand-in for another plugin's robots.txt filter reads an option of its own.
			$statements = array_values( array_filter( $statements, static fn( $s ) => ! str_contains( $s, 'crawlwatch_test_robots_extra' ) ) );
			$this->assertSame( $expected, array_map( static fn( $s ) => implode( ' ', array_slice( explode( ' ', $s ), 0, 2 ) ), $statements ), "$agent $url: " . implode( "\n", $statements ) );
		}
		unset( $_SERVER['REMOTE_ADDR'] );
		unset( $_SERVER['HTTP_USER_AGENT'] );
		$_SERVER['REQUEST_URI'] = '/';
		$plugin->settings()->save( Settings::DEFAULT_RETENTION, '' );
		$this->assertSame( 1, $this->raw_rows() );
	}

	public function test_upgrade_builds_the_schema_on_an_empty_database(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		$schema->drop();
		wp_cache_flush();
		$this->assertSame( array(), $this->plugin_tables() );
		Plugin::instance()->maybe_install();
		$this->assertCount( count( $schema->tables() ), $this->plugin_tables() );
		$this->assertSame( Schema::VERSION, (int) get_option( Schema::VERSION_OPTION ) );
		$schema->upgrade(); // running it again changes nothing
		$this->assertSame( '', $wpdb->last_error );
		$this->record( 'now', 'Googlebot', 'seo', '/' );
		$this->assertSame( 1, $this->keyed( '/stats' )['total_visits'] );
	}

	public function test_uninstall_leaves_nothing_and_deactivation_keeps_the_data(): void {
		global $wpdb;
		$file = 'crawlwatch-monitor/crawlwatch-monitor.php';
		$hash = get_option( 'crawlwatch_monitor_key_hash' );
		$this->record( 'now', 'Googlebot', 'seo', '/' );
		$this->http( 'GET', '/wp-json' . self::NS . '/stats' ); // leaves a failed-key counter behind
		$robots = Plugin::instance()->robots_policy();
		$robots->change( 'GPTBot', Robots_Policy::BLOCK, Robots_Policy::FROM_ADMIN ); // a rule and its history
		$robots->set_remote( true );
		Plugin::instance()->robots()->current(); // the parsed robots.txt

		Plugin::deactivate();
		$this->assertFalse( wp_next_scheduled( Retention::PURGE_HOOK ) );
		$this->assertSame( 1, $this->raw_rows() );
		Plugin::activate();
		$this->assertNotFalse( wp_next_scheduled( Retention::PURGE_HOOK ) );

		try {
			uninstall_plugin( $file ); // runs uninstall.php, as deleting the plugin does
			wp_cache_flush();
			$this->assertSame( array(), $this->plugin_tables() );
			$this->assertSame( array(), $wpdb->get_col( "SELECT option_name FROM {$wpdb->options} WHERE option_name LIKE '%crawlwatch\\_monitor%'" ) );
			$this->assertSame( array(), array_filter( _get_cron_array(), static fn( $hooks ) => array_filter( array_keys( (array) $hooks ), static fn( $h ) => str_contains( (string) $h, 'crawlwatch' ) ) ) );
		} finally {
			// Back to the state the other tests expect, with the fixture's key.
			Plugin::activate();
			update_option( 'crawlwatch_monitor_key_hash', $hash );
			delete_option( 'crawlwatch_monitor_new_key' );
			update_option( Robots_Policy::RULES_OPTION, array() );
			delete_option( Robots_Policy::HISTORY_OPTION );
			delete_option( Robots_Policy::REMOTE_OPTION );
		}
	}

	private function plugin_tables(): array {
		global $wpdb;
		return $wpdb->get_col( $wpdb->prepare( 'SHOW TABLES LIKE %s', '%crawlwatch%' ) );
	}
}
