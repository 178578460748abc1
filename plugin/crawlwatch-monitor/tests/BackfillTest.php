<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Retention;
use CrawlwatchMonitor\Schema;
use CrawlwatchMonitor\Settings;
use CrawlwatchMonitor\Sums_Backfill;

/**
 * A site of schema 5 had folded its visits into sums without their answers.
 * After the upgrade, the answer sums are filled from the raw visits still
 * stored, exactly once each, whatever fails in between; the purge waits for
 * them; each bot's days come from the daily sums, purged days included.
 */
final class BackfillTest extends Test_Case {
	/** [when, bot, category, address, status] */
	private const STORED = array(
		array( '-200 days', 'Bingbot', 'seo', '/ancien/', 200 ), // purged before the upgrade
		array( '-100 days', 'Googlebot', 'seo', '/vieux/', 404 ),
		array( '-40 days', 'Googlebot', 'seo', '/', 200 ),
		array( '-40 days', 'GPTBot', 'geo_ai', '/guide/', 301 ),
		array( '-3 days', 'Googlebot', 'seo', '/disparu/', 404 ),
		array( '-3 days', 'GPTBot', 'geo_ai', '/disparu/', 404 ),
		array( '-2 days', 'GPTBot', 'geo_ai', '/panne/', 503 ),
		array( '-2 days', 'Googlebot', 'seo', '/', 200 ),
		array( '-1 day', 'GPTBot', 'geo_ai', '/guide/', 200 ),
	);

	protected function tearDown(): void {
		wp_unschedule_hook( Sums_Backfill::HOOK );
		Plugin::instance()->settings()->save( Settings::DEFAULT_RETENTION, '' );
		parent::tearDown();
	}

	public function test_the_upgrade_fills_the_answer_sums_from_the_stored_visits_and_the_purge_waits(): void {
		$this->site_before_answer_sums();
		Plugin::instance()->settings()->save( 30, '' );
		$retention = new Retention( Plugin::instance()->store(), Plugin::instance()->settings(), wp_timezone() );
		$retention->purge();
		$this->assertSame( count( self::STORED ), $this->raw_rows(), 'no row the backfill has not reached goes' );

		$this->assertTrue( ( new Sums_Backfill( Plugin::instance()->schema(), 2 ) )->run() );
		$this->assertFalse( Plugin::instance()->backfill()->pending() );
		$this->assertAnswerSums( 'after the backfill' );
		$stats = $this->keyed( '/stats', array( 'start_date' => self::local_day( '-100 days' ), 'bot' => 'Googlebot' ) );
		$this->assertSame( array( 2, 0, 3, 0 ), array_column( $stats['by_status'], 'count' ) );
		$this->assertSame( array( self::local_day( '-100 days' ), wp_date( 'Y-m-d' ) ), array( $stats['first_seen'], $stats['last_seen'] ) );
		$bing = $this->keyed( '/stats', array( 'bot' => 'Bingbot' ) );
		$this->assertSame( self::local_day( '-200 days' ), $bing['first_seen'], 'a bot seen only on purged days' );

		$retention->purge();
		$this->assertSame( 6, $this->raw_rows(), 'the backfill done, the old rows go' );
		$this->assertSame( $stats, $this->keyed( '/stats', array( 'start_date' => self::local_day( '-100 days' ), 'bot' => 'Googlebot' ) ), 'the bot\'s figures outlive its raw visits' );
	}

	/**
	 * The connection drops just before each statement of a backfill in turn:
	 * the sums hold exactly the rows folded and the rows filled, and the
	 * next run fills the rest.
	 */
	public function test_a_connection_lost_before_any_statement_of_the_backfill_loses_and_doubles_nothing(): void {
		$this->site_before_answer_sums();
		$statements = self::statements_of( static fn() => ( new Sums_Backfill( Plugin::instance()->schema(), 3 ) )->run() );
		$this->assertGreaterThan( 20, count( $statements ) );
		foreach ( $statements as $index => $statement ) {
			$case = self::statement_case( $index, $statement );
			$this->setUp();
			$this->site_before_answer_sums();
			$backfill = new Sums_Backfill( Plugin::instance()->schema(), 3 );
			self::with_drop_before( $index, static fn() => $backfill->run() );
			$this->assertAnswerSums( $case, true );
			$backfill->run();
			$this->assertAnswerSums( "$case, then a healthy run" );
			$this->accept_log();
		}
	}

	/**
	 * The visits folded as schema 5 folded them (its tables only), the oldest
	 * purged; one visit recorded after them, not folded yet; then the upgrade,
	 * and a fold that takes the new visit into every sum.
	 */
	private function site_before_answer_sums(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		foreach ( self::STORED as [ $when, $bot, $category, $url, $status ] ) {
			$this->record( "$when 10:00", $bot, $category, $url, $status );
		}
		$this->roll_up_everything();
		$wpdb->query( "DELETE FROM {$schema->visits()} WHERE url = '/ancien/'" );
		foreach ( $schema->answer_tables() as $table ) {
			$wpdb->query( "DROP TABLE $table" );
		}
		update_option( Schema::VERSION_OPTION, 5 );
		wp_cache_flush();
		$this->record( 'today 00:00', 'Googlebot', 'seo', '/disparu/', 404 );
		Plugin::instance()->maybe_install();
		wp_unschedule_hook( Sums_Backfill::HOOK );
		$this->roll_up_everything();
		$this->assertTrue( Plugin::instance()->backfill()->pending() );
	}

	/**
	 * Each answer sum holds exactly the raw rows it should: all of them, or
	 * ($partly) those the fold took after the upgrade and those the backfill
	 * has reached. Each bot's days are those of the daily bot sums.
	 */
	private function assertAnswerSums( string $what, bool $partly = false ): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		$state  = $wpdb->get_row( $wpdb->prepare( "SELECT done, seen FROM {$schema->rollup_state()} WHERE id = %d", Sums_Backfill::STATE_ROW ), ARRAY_A );
		$rows   = $partly ? $wpdb->prepare( ' AND (id > %d OR id <= %d)', $state['seen'], $state['done'] ) : '';
		foreach ( $this->answer_sum_pairs( "FROM {$schema->visits()} WHERE 1 = 1$rows" ) as $sum => [ $from_raw, $stored ] ) {
			$this->assertEqualsCanonicalizing( $wpdb->get_results( $from_raw, ARRAY_A ), $wpdb->get_results( $stored, ARRAY_A ), "$what: $sum" );
		}
		if ( ! $partly || (int) $state['done'] > 0 ) {
			$this->assertBotDaysMatchDailySums( $what );
		}
	}
}
