<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Address_Migration;
use CrawlwatchMonitor\Auth;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Schema;
use CrawlwatchMonitor\Sums_Backfill;

/**
 * A site of an earlier schema runs every step after its own and keeps every
 * figure through the upgrade; one that ran release 1.0.0 (schema 2) also
 * sees the addresses it stored come under the query-value rule.
 */
final class UpgradeTest extends Test_Case {
	private string $hash;

	protected function setUp(): void {
		parent::setUp();
		$this->hash = (string) get_option( Auth::HASH_OPTION );
	}

	protected function tearDown(): void {
		update_option( Auth::HASH_OPTION, $this->hash );
		delete_option( Auth::PENDING_OPTION );
		delete_option( Auth::SALTS_OPTION );
		wp_unschedule_hook( Auth::FORGET_HOOK );
		wp_unschedule_hook( Sums_Backfill::HOOK );
		parent::tearDown();
	}

	/** Schema 3 had no referral counts; 4 had them, and neither had the checks nor the answer sums. */
	public static function before_checks_and_answers(): array {
		return array(
			'schema 3' => array( 3 ),
			'schema 4' => array( 4 ),
		);
	}

	/**
	 * A site from before the checks and the answer sums gets both steps: the
	 * visits' new columns and the daily checks, then the answer sums, filled
	 * from the visits it kept. Its visits stay, unverified, allowed, with no
	 * user agent to name them again by; its referral counts stay; new visits
	 * are recorded whole.
	 *
	 * @dataProvider before_checks_and_answers
	 */
	public function test_an_upgrade_from_before_the_checks_runs_every_later_step_and_keeps_the_data( int $from ): void {
		global $wpdb;
		$plugin = Plugin::instance();
		$schema = $plugin->schema();
		$this->record( '-40 days 10:00', 'Googlebot', 'seo', '/ancien/', 404 );
		$this->record( 'yesterday 10:00', 'Googlebot', 'seo', '/' );
		$this->roll_up_everything();
		$this->record( 'today 08:00', 'GPTBot', 'geo_ai', '/feed/' );
		$wpdb->query( "ALTER TABLE {$schema->visits()} DROP COLUMN purpose, DROP COLUMN user_agent, DROP COLUMN verification, DROP COLUMN disallowed, DROP COLUMN catalogue_version" );
		foreach ( array_merge( array( $schema->daily_checks() ), $schema->answer_tables() ) as $table ) {
			$wpdb->query( "DROP TABLE $table" );
		}
		$referrals = array();
		if ( 3 === $from ) {
			$wpdb->query( "DROP TABLE {$schema->daily_referrals()}" );
		} else {
			$day = self::local_day( '-1 day' );
			$plugin->referral_store()->record( $day, 'ChatGPT', 'OpenAI', '/guide/' );
			$plugin->referral_store()->record( $day, 'ChatGPT', 'OpenAI', '/guide/' );
			$referrals = array( array( $day, 'ChatGPT', 'OpenAI', '/guide/', '2' ) );
		}
		update_option( Schema::VERSION_OPTION, $from );
		wp_cache_flush();

		$plugin->maybe_install();
		wp_cache_flush();
		$this->assertSame( Schema::VERSION, (int) get_option( Schema::VERSION_OPTION ) );
		$this->assertSame(
			array( array( 'Googlebot', null, 'unverified', '0', '' ), array( 'Googlebot', null, 'unverified', '0', '' ), array( 'GPTBot', null, 'unverified', '0', '' ) ),
			array_map( 'array_values', $wpdb->get_results( "SELECT bot_name, user_agent, verification, disallowed, catalogue_version FROM {$schema->visits()} ORDER BY id", ARRAY_A ) )
		);
		$this->assertSame( $referrals, $wpdb->get_results( "SELECT day, source, operator, path, visits FROM {$schema->daily_referrals()}", ARRAY_N ) );
		$this->assertFalse( get_option( \CrawlwatchMonitor\Reclassifier::OPTION ), 'nothing to name again' );
		$this->assertNotFalse( wp_next_scheduled( Sums_Backfill::HOOK ), 'the answer sums are filled in the background' );
		$this->assertTrue( $plugin->backfill()->run() );

		$this->record( 'today 09:00', 'GPTBot', 'geo_ai', '/', 200, array( 'user_agent' => 'GPTBot/1.2', 'verification' => 'impostor', 'disallowed' => true ) );
		$this->roll_up_everything();
		$this->assertSumsMatchRawRows( 'after the upgrade' );
		$stats = $this->keyed( '/stats', array( 'start_date' => self::local_day( '-40 days' ) ) );
		$this->assertSame( array( 4, 1 ), array( $stats['total_visits'], $stats['impostor_visits'] ) );
		$this->assertSame( array( 3, 0, 1, 0 ), array_column( $stats['by_status'], 'count' ) );
		$this->assertSame( array( array( 'url' => '/ancien/', 'status' => 404, 'count' => 1 ) ), $stats['top_errors'] );
		$googlebot = $this->keyed( '/stats', array( 'bot' => 'Googlebot' ) );
		$this->assertSame( array( self::local_day( '-40 days' ), self::local_day( '-1 day' ) ), array( $googlebot['first_seen'], $googlebot['last_seen'] ) );
		$this->assertSame( 4 === $from ? 2 : 0, $this->keyed( '/referrals', array( 'start_date' => self::local_day( '-40 days' ) ) )['total'] );
	}

	public function test_an_upgrade_from_schema_2_keeps_the_figures_and_drops_personal_values(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		$stored = array(
			array( '-2 days', '/?email=jane%40example.com&s=neige' ),
			array( '-2 days', '/?email=john%40example.com&s=neige' ),
			array( '-2 days', '/?email&s=neige' ), // already in the rule's form
			array( '-2 days', '/?p=12' ),
			array( '-1 day', '/contact/?token=9f2c' ),
			array( '-1 day', '/guide/' ),
		);
		foreach ( $stored as [ $when, $url ] ) {
			$this->record( "$when 10:00", 'Googlebot', 'seo', $url );
		}
		$this->roll_up_everything();
		$this->record( 'today 08:00', 'GPTBot', 'geo_ai', '/contact/?token=77aa' ); // above the mark
		$done = Plugin::instance()->store()->rolled_up_to();

		// As 1.0.0 left it: no state or counter tables, the mark in an option,
		// counters as transients, a salted key hash, a clear key never shown.
		$wpdb->query( "DROP TABLE {$schema->rollup_state()}, {$schema->failures()}" );
		update_option( Schema::VERSION_OPTION, 2 );
		update_option( Schema::LEGACY_ROLLUP_OPTION, array( 'done' => $done, 'seen' => $done + 1, 'at' => time() - 100 ), false );
		set_transient( 'crawlwatch_monitor_fail_0123456789abcdef01234567', array( 'count' => 3, 'until' => time() + 60 ), 60 );
		$key = 'cwm_' . str_repeat( 'ab', 24 );
		update_option( Auth::HASH_OPTION, hash_hmac( 'sha256', $key, wp_salt( 'auth' ) . '|crawlwatch-monitor' ) );
		update_option( Auth::PENDING_OPTION, $key );
		wp_cache_flush();

		Plugin::instance()->maybe_install();
		for ( $i = 0; $i < 10 && ! Plugin::instance()->migration()->run( 1 ); $i++ );
		wp_cache_flush();

		$this->assertSame( Schema::VERSION, (int) get_option( Schema::VERSION_OPTION ) );
		$this->assertSame( $done, Plugin::instance()->store()->rolled_up_to(), 'the mark carried over' );
		$this->assertFalse( get_option( Schema::LEGACY_ROLLUP_OPTION ) );
		$this->assertFalse( get_option( Address_Migration::OPTION ), 'the migration finished' );
		$this->assertSame( '0', $wpdb->get_var( "SELECT COUNT(*) FROM {$wpdb->options} WHERE option_name LIKE '%crawlwatch\\_monitor\\_fail\\_%'" ) );

		$this->assertSame(
			array( '/?email&s=neige', '/?email&s=neige', '/?email&s=neige', '/?p=12', '/contact/?token', '/guide/', '/contact/?token' ),
			$wpdb->get_col( "SELECT url FROM {$schema->visits()} ORDER BY id" )
		);
		$day = static fn( $when ) => self::local_day( $when );
		$this->assertEqualsCanonicalizing(
			array(
				array( $day( '-2 days' ), '/?email&s=neige', '3' ),
				array( $day( '-2 days' ), '/?p=12', '1' ),
				array( $day( '-1 day' ), '/contact/?token', '1' ),
				array( $day( '-1 day' ), '/guide/', '1' ),
			),
			array_map( 'array_values', $wpdb->get_results( "SELECT day, url, visits FROM {$schema->daily_paths()}", ARRAY_A ) )
		);
		$this->assertSame( '0', $wpdb->get_var( "SELECT COUNT(*) FROM {$schema->monthly_paths()} WHERE url LIKE '%jane%' OR url LIKE '%=9f2c%'" ) );
		$this->assertSame( 6, (int) $wpdb->get_var( "SELECT SUM(visits) FROM {$schema->monthly_paths()}" ) );

		// The key of 1.0.0 still opens the API, and is stored unsalted from its first use.
		$this->assertFalse( Plugin::instance()->auth()->salts_changed() );
		$this->assertSame( 200, $this->rest( 'GET', self::NS . '/database', array(), array( 'X-Crawlwatch-API-Key' => $key ) )->get_status() );
		$this->assertSame( 'sha256:' . hash( 'sha256', $key ), get_option( Auth::HASH_OPTION ) );
		$pending = get_option( Auth::PENDING_OPTION );
		$this->assertLessThanOrEqual( time() + DAY_IN_SECONDS, $pending['until'], 'the clear key is kept a day at most' );
		$this->assertNotFalse( wp_next_scheduled( Auth::FORGET_HOOK ) );

		update_option( Auth::HASH_OPTION, $this->hash );
		$stats = $this->keyed( '/stats', array( 'start_date' => $day( '-2 days' ) ) );
		$this->assertSame( 7, $stats['total_visits'] );
		$this->assertSame(
			array( array( 'url' => '/?email&s=neige', 'count' => 3 ), array( 'url' => '/contact/?token', 'count' => 2 ) ),
			array_slice( $stats['top_urls'], 0, 2 )
		);
	}
}
