<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Visit_Store;

/**
 * MariaDB killed (SIGKILL) in the middle of folding a large backlog, then
 * started again: once the rollup has caught up, the daily sums hold exactly
 * the visits recorded, and the API reports them.
 */
final class CrashTest extends Test_Case {
	private const BACKLOG = 300000;
	private const DAYS    = 60;

	public function test_the_database_killed_during_a_large_fold_loses_and_doubles_nothing(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		// Over the last 60 days, 5,000 pages and four bots, one visit in ten
		// answered 404, one in five verified, one in five an impostor, one in
		// three disallowed by robots.txt; ids rise with time.
		$wpdb->query(
			$wpdb->prepare(
				"INSERT INTO {$schema->visits()} (visited_at, day, bot_name, category, url, status, verification, disallowed)
				SELECT CONCAT(DATE(%s) - INTERVAL (%d - seq * %d DIV %d) DAY, ' 10:00:00'), DATE(%s) - INTERVAL (%d - seq * %d DIV %d) DAY,
					ELT(1 + seq %% 4, 'Googlebot', 'GPTBot', 'Bingbot', 'ClaudeBot'), ELT(1 + seq %% 4, 'seo', 'geo_ai', 'seo', 'geo_ai'),
					CONCAT('/page-', seq %% 5000, '/'), IF(seq %% 10 = 0, 404, 200),
					ELT(1 + seq %% 5, 'verified', 'impostor', 'unverified', 'unverified', 'unverified'), seq %% 3 = 0
				FROM seq_0_to_%d ORDER BY seq",
				self::local_day(),
				self::DAYS - 1,
				self::DAYS,
				self::BACKLOG,
				self::local_day(),
				self::DAYS - 1,
				self::DAYS,
				self::BACKLOG,
				self::BACKLOG - 1
			)
		);
		$this->assertSame( self::BACKLOG, $this->raw_rows() );
		( new Visit_Store( $schema, 0 ) )->rollup( true ); // notes the highest id

		$site  = dirname( getenv( 'CRAWLWATCH_SITE_ENV' ) );
		$child = proc_open(
			array( 'php', '-r', sprintf( '$_SERVER["HTTP_HOST"] = "127.0.0.1"; require %s; ( new CrawlwatchMonitor\Visit_Store( CrawlwatchMonitor\Plugin::instance()->schema(), 0 ) )->rollup( true );', var_export( $_ENV['CRAWLWATCH_SITE_ROOT'] . '/wp-load.php', true ) ) ),
			array( 1 => array( 'file', '/dev/null', 'w' ), 2 => array( 'file', '/dev/null', 'w' ) ),
			$pipes
		);
		// Killed once the fold is under way: a batch or more folded, the rest not.
		$deadline = microtime( true ) + 120;
		do {
			usleep( 50000 );
			$done = (int) $wpdb->get_var( "SELECT done FROM {$schema->rollup_state()} WHERE id = 1" );
		} while ( 0 === $done && microtime( true ) < $deadline );
		$this->assertLessThan( self::BACKLOG, $done, 'the database is killed before the fold ends' );
		exec( escapeshellarg( __DIR__ . '/fixture/restart-db' ) . ' ' . escapeshellarg( $site ) . ' 2>&1', $output, $status );
		$this->assertSame( 0, $status, implode( "\n", $output ) );
		proc_close( $child );

		$store = new Visit_Store( $schema, 0 );
		for ( $i = 0; $i < 20 && $store->rolled_up_to() < self::BACKLOG; $i++ ) {
			$store->rollup( true );
		}
		$tables = array( $schema->daily_bots(), $schema->daily_paths(), $schema->monthly_paths(), $schema->daily_statuses(), $schema->daily_bot_paths(), $schema->monthly_bot_paths() );
		foreach ( $tables as $table ) {
			$this->assertSame( self::BACKLOG, (int) $wpdb->get_var( "SELECT SUM(visits) FROM $table" ), $table );
		}
		foreach ( array( $schema->daily_errors(), $schema->monthly_errors() ) as $table ) {
			$this->assertSame( self::BACKLOG / 10, (int) $wpdb->get_var( "SELECT SUM(visits) FROM $table" ), $table );
		}
		$this->assertSame(
			array( (string) ( self::BACKLOG / 5 ), (string) ( self::BACKLOG / 5 ), (string) ( self::BACKLOG / 3 ) ),
			array_values( $wpdb->get_row( "SELECT SUM(verified), SUM(impostor), SUM(disallowed) FROM {$schema->daily_checks()}", ARRAY_A ) ),
			'the checks'
		);
		$stats = $this->keyed( '/stats', array( 'start_date' => self::local_day( '-' . ( self::DAYS - 1 ) . ' days' ) ) );
		$this->assertSame( array( self::BACKLOG, self::BACKLOG / 5 ), array( $stats['total_visits'], $stats['impostor_visits'] ) );
		$this->assertSame( array( self::BACKLOG * 9 / 10, 0, self::BACKLOG / 10, 0 ), array_column( $stats['by_status'], 'count' ) );
		$this->accept_log();
	}
}
