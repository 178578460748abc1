<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Auth;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Retention;
use CrawlwatchMonitor\Schema;
use CrawlwatchMonitor\Settings;
use CrawlwatchMonitor\Visit_Store;

/**
 * A network of sites with the plugin network-activated (start-site with
 * CRAWLWATCH_MULTISITE=1: the main site and /second/): every site records,
 * answers with its own key and keeps its own data, from its activation, its
 * creation or its first request, until its deletion or the plugin's.
 */
final class NetworkTest extends Test_Case {
	private const FILE = 'crawlwatch-monitor/crawlwatch-monitor.php';

	public function test_a_network_activation_sets_up_every_site(): void {
		foreach ( array( 1, (int) $_ENV['CRAWLWATCH_SUBSITE_ID'] ) as $site ) {
			$this->assertSetUp( $site, "site $site" );
		}
		$this->assertTrue( is_plugin_active_for_network( self::FILE ) );
	}

	/** Each site counts its own visits, under its own key only. */
	public function test_a_sub_site_records_and_answers_with_its_own_key(): void {
		$sub  = $_ENV['CRAWLWATCH_SUBSITE_URL'];
		$path = substr( $sub, strlen( $_ENV['CRAWLWATCH_SITE_URL'] ) );
		$this->switch_to_sub_site( fn() => $this->clear_visits() );
		$this->assertSame( 200, $this->http( 'GET', $path . '/?s=neige&email=x', array( 'User-Agent' => self::GOOGLEBOT ) )['status'] );
		$this->assertSame( 200, $this->http( 'GET', '/', array( 'User-Agent' => self::GOOGLEBOT ) )['status'] );

		$stats = $this->http( 'GET', $path . '/wp-json' . self::NS . '/stats', array( 'X-Crawlwatch-API-Key' => $_ENV['CRAWLWATCH_SUBSITE_API_KEY'] ) );
		$this->assertSame( 200, $stats['status'], $stats['body'] );
		$this->assertSame( 1, $stats['json']['total_visits'] );
		$this->assertSame( array( array( 'url' => $path . '/?s=neige&email', 'count' => 1 ) ), $stats['json']['top_urls'] );
		$this->assertSame( 1, $this->keyed( '/stats' )['total_visits'], 'the main site counts its own' );
		$this->assertRefusal( 401, $this->http( 'GET', $path . '/wp-json' . self::NS . '/stats', array( 'X-Crawlwatch-API-Key' => self::key() ) ) );
	}

	/** One site's rollup, claimed and running, doesn't stop another's. */
	public function test_rollups_are_claimed_per_site(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		$wpdb->query( "UPDATE {$schema->rollup_state()} SET claimed_until = UNIX_TIMESTAMP() + 3600, claimed_by = CONNECTION_ID() WHERE id = 1" );
		$this->switch_to_sub_site(
			function () {
				$this->clear_visits();
				$this->record( 'today 10:00', 'Googlebot', 'seo', '/' );
				$this->roll_up_everything();
				$this->assertSame( 1, Plugin::instance()->store()->rolled_up_to() );
			}
		);
		$wpdb->query( "UPDATE {$schema->rollup_state()} SET claimed_until = 0 WHERE id = 1" );
	}

	public function test_the_settings_pages_of_a_sub_site_and_of_the_network(): void {
		$this->log_in();
		$sub = $this->browse( 'GET', $_ENV['CRAWLWATCH_SUBSITE_URL'] . '/wp-admin/options-general.php?page=crawlwatch-monitor' );
		$this->assertSame( 200, $sub['status'] );
		$this->assertStringContainsString( 'name="crawlwatch_action" value="regenerate"', $sub['body'] );
		$this->assertStringContainsString( 'value="' . $_ENV['CRAWLWATCH_SUBSITE_URL'] . '"', $sub['body'] );

		$network = $this->browse( 'GET', '/wp-admin/network/settings.php?page=crawlwatch-monitor-network' );
		$this->assertSame( 200, $network['status'] );
		$this->assertStringContainsString( 'Second blog de test', $network['body'] );
		$this->assertSame( 2, substr_count( $network['body'], 'page=crawlwatch-monitor"' ), 'one row per site, linking to its settings' );
	}

	/** Scheduled tasks that went missing come back with the next cron request. */
	public function test_lost_scheduled_tasks_are_put_back(): void {
		$this->switch_to_sub_site(
			static function () {
				Plugin::unschedule();
				// wp-cron.php then stops once loaded, rather than run the site's own tasks.
				set_transient( 'doing_cron', sprintf( '%.22F', microtime( true ) ), 60 );
			}
		);
		$path = substr( $_ENV['CRAWLWATCH_SUBSITE_URL'], strlen( $_ENV['CRAWLWATCH_SITE_URL'] ) );
		$this->http( 'GET', $path . '/wp-cron.php' );
		$this->switch_to_sub_site(
			function () {
				wp_cache_flush();
				$this->assertNotFalse( wp_next_scheduled( Retention::ROLLUP_HOOK ) );
				$this->assertNotFalse( wp_next_scheduled( Retention::PURGE_HOOK ) );
				delete_transient( 'doing_cron' );
			}
		);
	}

	public function test_a_site_made_later_is_set_up_and_a_deleted_one_leaves_nothing(): void {
		$_SERVER['REMOTE_ADDR'] = '127.0.0.1'; // core notes who made the site
		$id = wp_insert_site( array( 'domain' => '127.0.0.1', 'path' => '/made-' . wp_generate_password( 6, false ) . '/', 'title' => 'Troisième', 'user_id' => 1 ) );
		$this->assertIsInt( $id );
		try {
			$this->assertSetUp( $id, 'a site made later' );
			switch_to_blog( $id );
			$this->assertTrue( Plugin::instance()->auth()->has_pending_key(), 'its key waits to be shown' );
			restore_current_blog();
		} finally {
			wp_delete_site( $id );
		}
		$this->assertSame( array(), $this->tables_of( $id ) );
	}

	/** Runs last: deleting the plugin leaves nothing of any site, nor of a site deleted meanwhile. */
	public function test_a_network_uninstall_removes_every_site_s_data(): void {
		global $wpdb;
		$sub = (int) $_ENV['CRAWLWATCH_SUBSITE_ID'];
		$wpdb->query( "CREATE TABLE {$wpdb->base_prefix}99_crawlwatch_visits (id int)" ); // a site deleted while the plugin was off
		try {
			uninstall_plugin( self::FILE );
			wp_cache_flush();
			$this->assertSame( array(), $wpdb->get_col( $wpdb->prepare( 'SHOW TABLES LIKE %s', '%crawlwatch%' ) ) );
			foreach ( array( 1, $sub ) as $site ) {
				$options = $wpdb->get_blog_prefix( $site ) . 'options';
				$this->assertSame( array(), $wpdb->get_col( "SELECT option_name FROM $options WHERE option_name LIKE '%crawlwatch\\_monitor%'" ), "options of site $site" );
			}
		} finally {
			// Back to the fixture's state: active on the network, with its keys.
			Plugin::activate( true );
			foreach ( array( 1 => self::key(), $sub => $_ENV['CRAWLWATCH_SUBSITE_API_KEY'] ) as $site => $key ) {
				switch_to_blog( $site );
				update_option( Auth::HASH_OPTION, 'sha256:' . hash( 'sha256', $key ) );
				delete_option( Auth::PENDING_OPTION );
				restore_current_blog();
			}
		}
	}

	private function assertSetUp( int $site, string $what ): void {
		$this->assertCount( count( Plugin::instance()->schema()->tables() ), $this->tables_of( $site ), "$what: tables" );
		switch_to_blog( $site );
		try {
			wp_cache_flush();
			$this->assertSame( Schema::VERSION, (int) get_option( Schema::VERSION_OPTION ), "$what: schema" );
			$this->assertStringStartsWith( 'sha256:', (string) get_option( Auth::HASH_OPTION ), "$what: key" );
			$this->assertIsArray( get_option( Settings::OPTION ), "$what: settings" );
			$this->assertNotFalse( wp_next_scheduled( Retention::ROLLUP_HOOK ), "$what: rollup task" );
			$this->assertNotFalse( wp_next_scheduled( Retention::PURGE_HOOK ), "$what: purge task" );
		} finally {
			restore_current_blog();
		}
	}

	private function tables_of( int $site ): array {
		global $wpdb;
		return $wpdb->get_col( $wpdb->prepare( 'SHOW TABLES LIKE %s', $wpdb->esc_like( $wpdb->get_blog_prefix( $site ) . 'crawlwatch_' ) . '%' ) );
	}

	private function switch_to_sub_site( callable $work ): void {
		switch_to_blog( (int) $_ENV['CRAWLWATCH_SUBSITE_ID'] );
		try {
			$work();
		} finally {
			restore_current_blog();
		}
	}
}
