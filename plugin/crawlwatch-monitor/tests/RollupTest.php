<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Visit_Store;

/**
 * The fold into the daily tables counts every raw row once, whatever fails
 * between two of its statements and however runs overlap.
 */
final class RollupTest extends Test_Case {
	// [when, bot, category, url, status, verdict, disallowed]
	private const VISITS = array(
		array( '-3 days', 'Googlebot', 'seo', '/p0/', 200, 'verified', false ),
		array( '-3 days', 'GPTBot', 'geo_ai', '/p1/', 404, 'impostor', true ),
		array( '-2 days', 'Googlebot', 'seo', '/p2/', 500, 'impostor', false ),
		array( '-1 day', 'GPTBot', 'geo_ai', '/p0/', 301, 'unverified', true ),
		array( '-1 day', 'Googlebot', 'seo', '/p1/', 404, 'verified', false ),
		array( 'today', 'GPTBot', 'geo_ai', '/p2/', 200, 'verified', false ),
		array( 'today', 'ClaudeBot', 'geo_ai', '/p0/', 503, 'unverified', false ),
	);

	public function test_a_backlog_is_folded_batch_by_batch_without_double_counting(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		foreach ( array( '-3 days', '-3 days', '-2 days', '-1 day', '-1 day', '-1 day', 'today', 'today', 'today', 'today', 'today' ) as $i => $when ) {
			$this->record( "$when 10:00", 0 === $i % 2 ? 'Googlebot' : 'GPTBot', 0 === $i % 2 ? 'seo' : 'geo_ai', '/p' . ( $i % 3 ) . '/' );
		}
		$last  = (int) $wpdb->get_var( "SELECT MAX(id) FROM {$schema->visits()}" );
		$store = new Visit_Store( $schema, 0, 3 );
		$store->rollup( true ); // notes the highest id
		$store->rollup( true ); // folds up to it, three rows at a time
		$this->assertSame( $last, $store->rolled_up_to() );
		$this->assertSums( 11, 'after the fold' );
		$stats = $this->keyed( '/stats', array( 'start_date' => self::local_day( '-3 days' ) ) );
		$this->assertSame( 11, $stats['total_visits'] );
		$this->assertSame( array( 4, 4, 3 ), array_column( $stats['top_urls'], 'count' ) );
	}

	/**
	 * The connection drops just before each statement of a fold in turn, and
	 * WordPress reconnects and replays that statement: the sums still count
	 * exactly the rows below the mark, and the next run counts the rest.
	 */
	public function test_a_connection_lost_before_any_statement_of_the_fold_loses_and_doubles_nothing(): void {
		global $wpdb;
		$statements = $this->fold_statements();
		$this->assertGreaterThan( 10, count( $statements ) );
		foreach ( $statements as $index => $statement ) {
			$case = self::statement_case( $index, $statement );
			$this->setUp();
			$store  = $this->backlog();
			$before = (int) $wpdb->dbh->thread_id;
			self::with_drop_before( $index, static fn() => $store->rollup( true ) );
			$this->assertNotSame( $before, (int) $wpdb->dbh->thread_id, "$case: the connection was replaced" );
			$this->assertSums( null, $case );
			$this->assertSumsMatchRawRows( $case );

			$store->rollup( true );
			$store->rollup( true );
			$this->assertSums( count( self::VISITS ), "$case, then a healthy run" );
			$this->assertSumsMatchRawRows( "$case, then a healthy run" );
			$this->assertSame( count( self::VISITS ), $this->keyed( '/stats', array( 'start_date' => self::local_day( '-3 days' ) ) )['total_visits'], $case );
			$this->accept_log();
		}
	}

	/** Rollups forced closer together than the settling time still fold what has settled. */
	public function test_close_forced_runs_fold_what_has_settled(): void {
		$store = new Visit_Store( Plugin::instance()->schema(), 1 );
		$this->record( 'today 10:00', 'Googlebot', 'seo', '/' );
		$deadline = microtime( true ) + 10;
		do {
			$store->rollup( true );
			usleep( 300000 );
		} while ( 0 === $store->rolled_up_to() && microtime( true ) < $deadline );
		$this->assertSums( 1, 'folded while runs came every 0.3 s' );
	}

	/** Seven visits recorded and noted by a first run; the next run folds them. */
	private function backlog(): Visit_Store {
		foreach ( self::VISITS as [ $when, $bot, $category, $url, $status, $verdict, $disallowed ] ) {
			$this->record( "$when 10:00", $bot, $category, $url, $status, array( 'verification' => $verdict, 'disallowed' => $disallowed ) );
		}
		$store = new Visit_Store( Plugin::instance()->schema(), 0, 4 );
		$store->rollup( true );
		$this->assertSame( 0, $store->rolled_up_to() );
		return $store;
	}

	/** What a fold of the backlog sends to the database, in order. */
	private function fold_statements(): array {
		$store      = $this->backlog();
		$statements = self::statements_of( static fn() => $store->rollup( true ) );
		$this->assertSums( count( self::VISITS ), 'the recorded fold' );
		return $statements;
	}

	/**
	 * Each sum table holds exactly the raw rows up to the mark ($expected
	 * null), or exactly $expected visits; the error sums exactly those
	 * answered 4xx or 5xx, and each bot's days exactly its rows' days.
	 */
	private function assertSums( ?int $expected, string $what ): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		$done   = (int) $wpdb->get_var( "SELECT done FROM {$schema->rollup_state()} WHERE id = 1" );
		$below  = $wpdb->prepare( "FROM {$schema->visits()} WHERE id <= %d", $done );
		$count  = (int) $wpdb->get_var( "SELECT COUNT(*) $below" );
		if ( null !== $expected ) {
			$this->assertSame( $expected, $count, "$what: rows below the mark" );
		}
		$errors = (int) $wpdb->get_var( "SELECT COUNT(*) $below AND status >= 400" );
		$tables = array(
			$schema->daily_bots()        => $count,
			$schema->daily_paths()       => $count,
			$schema->monthly_paths()     => $count,
			$schema->daily_statuses()    => $count,
			$schema->daily_bot_paths()   => $count,
			$schema->monthly_bot_paths() => $count,
			$schema->daily_errors()      => $errors,
			$schema->monthly_errors()    => $errors,
		);
		foreach ( $tables as $table => $rows ) {
			$this->assertSame( $rows, (int) $wpdb->get_var( "SELECT COALESCE(SUM(visits), 0) FROM $table" ), "$what: $table" );
		}
		$this->assertSame(
			$wpdb->get_results( "SELECT bot_name, MIN(day) AS f, MAX(day) AS l $below GROUP BY bot_name ORDER BY bot_name", ARRAY_A ),
			$wpdb->get_results( "SELECT bot_name, first_seen AS f, last_seen AS l FROM {$schema->bots_seen()} ORDER BY bot_name", ARRAY_A ),
			"$what: the bots' days"
		);
	}
}
