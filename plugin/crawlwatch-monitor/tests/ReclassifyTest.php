<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Reclassifier;
use CrawlwatchMonitor\Sums_Backfill;
use CrawlwatchMonitor\Visit_Store;

/**
 * Visits stored under an older catalogue are named again by the current
 * one, and the daily sums built from them follow, whatever fails on the way.
 */
final class ReclassifyTest extends Test_Case {
	private const DEEPSEEK = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; DeepSeekBot/1.0; +https://www.deepseek.com/bot)';
	// An in-app browser whose name contains a crawler's: a person, whatever an older catalogue said.
	private const IN_APP = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148 [FBAN/FBIOS;FBAV/442.0.0.33.108;FBBV/543301428;FBDV/iPhone14,5;FBMD/iPhone;FBSN/iOS;FBSV/17.1;FBSS/3;FBID/phone;FBLC/fr_FR;FBOP/5]';

	protected function tearDown(): void {
		delete_option( Reclassifier::OPTION );
		update_option( Reclassifier::VERSION_OPTION, Plugin::instance()->catalogue()->version() );
		wp_unschedule_hook( Reclassifier::HOOK );
		wp_unschedule_hook( Sums_Backfill::HOOK );
		parent::tearDown();
	}

	/**
	 * Raw visits as an older catalogue named them: [when, bot, category, url,
	 * status, about]. Folded in part, the rest above the rollup's mark.
	 */
	private function old_visits(): void {
		$old = array( 'catalogue_version' => 'older' );
		$rows = array(
			array( '-2 days 10:00', 'Autre robot', 'other', '/guide/', 404, array( 'user_agent' => self::DEEPSEEK, 'purpose' => 'other', 'disallowed' => true ) + $old ),
			array( '-2 days 11:00', 'Autre robot', 'other', '/', 200, array( 'user_agent' => self::DEEPSEEK, 'purpose' => 'other' ) + $old ),
			array( '-2 days 12:00', 'facebookexternalhit', 'social', '/guide/', 503, array( 'user_agent' => self::IN_APP, 'purpose' => 'preview', 'verification' => 'impostor' ) + $old ),
			array( '-1 day 09:00', 'Googlebot', 'seo', '/', 200, array( 'user_agent' => self::GOOGLEBOT, 'purpose' => 'search', 'verification' => 'verified' ) + $old ),
			// Recorded before user agents were kept: nothing to name it again by.
			array( '-1 day 10:00', 'Autre robot', 'other', '/guide/', 200, array() ),
		);
		foreach ( $rows as [ $when, $bot, $category, $url, $status, $about ] ) {
			$this->record( $when, $bot, $category, $url, $status, $about );
		}
		$this->roll_up_everything();
		$this->record( 'today 08:00', 'Autre robot', 'other', '/', 200, array( 'user_agent' => self::DEEPSEEK, 'verification' => 'unverified' ) + $old );
		$this->record( 'today 08:05', 'facebookexternalhit', 'social', '/', 200, array( 'user_agent' => self::IN_APP ) + $old );
		update_option( Reclassifier::VERSION_OPTION, 'older' );
		wp_cache_flush();
	}

	public function test_visits_of_an_older_catalogue_are_named_again_and_the_sums_follow(): void {
		global $wpdb;
		$this->old_visits();
		$this->assertSumsMatchRawRows( 'before' );
		$start = self::local_day( '-2 days' );
		$this->assertSame( 4, $this->bot_count( $start, 'Autre robot' ) );

		Plugin::instance()->reclassifier()->maybe_start();
		$this->assertNotFalse( wp_next_scheduled( Reclassifier::HOOK ), 'the work goes to WP-Cron' );
		$this->assertTrue( Plugin::instance()->reclassifier()->run() );
		wp_cache_flush();

		$this->assertSame(
			array(
				array( 'DeepSeekBot', 'geo_ai', 'ai_training' ),
				array( 'DeepSeekBot', 'geo_ai', 'ai_training' ),
				array( 'Googlebot', 'seo', 'search' ),
				array( 'Autre robot', 'other', '' ),
				array( 'DeepSeekBot', 'geo_ai', 'ai_training' ),
			),
			array_map( 'array_values', $wpdb->get_results( 'SELECT bot_name, category, purpose FROM ' . Plugin::instance()->schema()->visits() . ' ORDER BY id', ARRAY_A ) ),
			'named again, and the in-app browser is a person: its visits are gone'
		);
		$this->assertSumsMatchRawRows( 'after' );
		$this->roll_up_everything();
		$this->assertSumsMatchRawRows( 'after the tail is folded' );

		$stats = $this->keyed( '/stats', array( 'start_date' => $start ) );
		$this->assertSame( 5, $stats['total_visits'] );
		$this->assertSame( 3, $this->bot_count( $start, 'DeepSeekBot' ) );
		$this->assertSame( 1, $this->bot_count( $start, 'Autre robot' ), 'the visit without a user agent keeps its name' );
		$this->assertSame( 0, $stats['impostor_visits'], 'the impostor was the in-app browser' );
		$robots = array_column( $this->keyed( '/robots', array( 'start_date' => $start ) )['bots'], null, 'bot_name' );
		$this->assertSame( 1, $robots['DeepSeekBot']['disallowed_visits'], 'the check moved with the visit' );

		// Nothing left to do: a second pass changes nothing.
		$this->assertFalse( get_option( Reclassifier::OPTION ) );
		Plugin::instance()->reclassifier()->maybe_start();
		$this->assertFalse( get_option( Reclassifier::OPTION ) );
	}

	/**
	 * The connection drops just before each statement of a batch in turn:
	 * the batch is whole or absent, and the next run finishes the work with
	 * the sums matching the raw rows.
	 */
	public function test_a_connection_lost_before_any_statement_of_a_batch_loses_and_doubles_nothing(): void {
		$this->old_visits();
		Plugin::instance()->reclassifier()->maybe_start();
		$statements = self::statements_of( static fn() => Plugin::instance()->reclassifier()->run( 1 ) );
		$this->assertGreaterThan( 10, count( $statements ) );
		foreach ( $statements as $index => $statement ) {
			$case = self::statement_case( $index, $statement );
			$this->setUp();
			$this->old_visits();
			Plugin::instance()->reclassifier()->maybe_start();
			self::with_drop_before( $index, static fn() => Plugin::instance()->reclassifier()->run( 1 ) );
			wp_cache_flush();
			$this->assertSumsMatchRawRows( $case );
			Plugin::instance()->reclassifier()->run();
			wp_cache_flush();
			$this->assertSumsMatchRawRows( "$case, then a healthy run" );
			$this->assertFalse( get_option( Reclassifier::OPTION ), $case );
			$this->assertSame( 3, $this->bot_count( self::local_day( '-2 days' ), 'DeepSeekBot' ), $case );
			$this->accept_log();
		}
	}

	/**
	 * A new catalogue while the answer sums are still being filled after an
	 * upgrade: the visits the backfill has reached move in them, the others
	 * are left for it to add under their new names, a person's not at all.
	 */
	public function test_visits_named_again_while_the_answer_sums_are_filled_are_counted_once(): void {
		global $wpdb;
		$this->old_visits();
		$schema = Plugin::instance()->schema();
		foreach ( $schema->answer_tables() as $table ) {
			$wpdb->query( "TRUNCATE TABLE $table" );
		}
		Sums_Backfill::prepare( $schema );
		( new Sums_Backfill( $schema, 2 ) )->run( 1 ); // the first two visits only
		$this->assertTrue( Plugin::instance()->backfill()->pending() );

		Plugin::instance()->reclassifier()->maybe_start();
		$this->assertTrue( Plugin::instance()->reclassifier()->run() );
		$this->assertTrue( Plugin::instance()->backfill()->run() );
		wp_cache_flush();
		$this->assertSumsMatchRawRows( 'named again, then filled' );
		$this->assertSame( 3, $this->keyed( '/stats', array( 'start_date' => self::local_day( '-2 days' ), 'bot' => 'DeepSeekBot' ) )['total_visits'], 'its two folded visits and the one above the mark' );
	}

	private function bot_count( string $start, string $bot ): int {
		foreach ( $this->keyed( '/stats', array( 'start_date' => $start ) )['by_bot'] as $row ) {
			if ( $bot === $row['bot_name'] ) {
				return $row['count'];
			}
		}
		return 0;
	}
}
