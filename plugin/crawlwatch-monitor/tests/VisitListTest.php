<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Visit_Store;

/**
 * /visits counts and pages its list from the daily sums: whatever has been
 * rolled up, is still in the tail, or was partly purged, every page holds
 * exactly the stored rows it should, newest first, and the total is theirs.
 */
final class VisitListTest extends Test_Case {
	private const DAYS = array( '-6 days', '-5 days', '-3 days', '-1 day', 'today' );

	private string $start;
	private string $end;

	protected function setUp(): void {
		parent::setUp();
		$this->start = self::local_day( '-6 days' );
		$this->end   = wp_date( 'Y-m-d' );
	}

	public function test_pages_hold_exactly_the_stored_visits_newest_first(): void {
		$n = 0;
		// Uneven days, so pages start and end inside days.
		foreach ( self::DAYS as $i => $day ) {
			for ( $j = 0; $j < 2 + 2 * $i; $j++ ) {
				$category = 0 === $j % 3 ? 'geo_ai' : 'seo';
				$this->record( "$day 10:00", 'geo_ai' === $category ? 'GPTBot' : 'Googlebot', $category, '/v' . ( ++$n ) . '/' );
			}
		}
		$this->assertList( 'nothing rolled up yet' );

		$this->roll_up_everything();
		$this->assertList( 'everything in the daily tables' );

		$this->record( '-5 days 11:00', 'Googlebot', 'seo', '/late-1/' );
		$this->record( 'today 09:00', 'GPTBot', 'geo_ai', '/late-2/' );
		$this->assertList( 'daily tables and a tail' );

		// The oldest day partly purged: its sums stay, one of its two rows goes.
		$store = new Visit_Store( Plugin::instance()->schema(), 0 );
		$this->assertSame( 1, $store->purge_batch( self::local_day( '-5 days' ), 1 ) );
		$this->assertList( 'a partly purged day' );
		$this->assertSame( 30 + 2 - 1, $this->keyed( '/visits', array( 'start_date' => $this->start, 'end_date' => $this->end ) )['total'] );
		$this->assertSame( 32, $this->keyed( '/stats', array( 'start_date' => $this->start, 'end_date' => $this->end ) )['total_visits'], 'the daily sums keep the purged visits' );
	}

	/** The night the clocks go back in Paris, 02:30 happens twice: the UTC moments tell them apart. */
	public function test_each_visit_gives_its_utc_moment(): void {
		foreach ( array( '2026-10-25 00:30:00', '2026-10-25 01:30:00' ) as $utc ) {
			$this->assertTrue( Plugin::instance()->store()->record( strtotime( $utc . ' UTC' ), 'Googlebot', 'seo', '/', 200, wp_timezone() ) );
		}
		$items = $this->keyed( '/visits', array( 'start_date' => '2026-10-25', 'end_date' => '2026-10-25' ) )['items'];
		$this->assertSame(
			array( array( '2026-10-25 02:30:00', '2026-10-25T01:30:00Z' ), array( '2026-10-25 02:30:00', '2026-10-25T00:30:00Z' ) ),
			array_map( static fn( $item ) => array( $item['visited_at'], $item['visited_at_utc'] ), $items )
		);
	}

	/** Pages of 3 (and of 100) against the stored rows, for all visits and per category. */
	private function assertList( string $stage ): void {
		global $wpdb;
		$table = Plugin::instance()->schema()->visits();
		foreach ( array( null, 'seo', 'geo_ai', 'social' ) as $category ) {
			$filter   = null === $category ? '' : $wpdb->prepare( ' AND category = %s', $category );
			$expected = $wpdb->get_col( $wpdb->prepare( "SELECT url FROM $table WHERE day BETWEEN %s AND %s$filter ORDER BY day DESC, id DESC", $this->start, $this->end ) );
			$query    = array( 'start_date' => $this->start, 'end_date' => $this->end ) + ( null === $category ? array() : array( 'bot_category' => $category ) );
			$what     = $stage . ', ' . ( $category ?? 'all' );

			$first = $this->keyed( '/visits', $query + array( 'per_page' => '3' ) );
			$this->assertSame( count( $expected ), $first['total'], $what );
			$this->assertSame( (int) ceil( count( $expected ) / 3 ), $first['total_pages'], $what );
			$listed = array();
			for ( $page = 1; $page <= $first['total_pages'] + 1; $page++ ) {
				$items  = $this->keyed( '/visits', $query + array( 'per_page' => '3', 'page' => (string) $page ) )['items'];
				$listed = array_merge( $listed, array_column( $items, 'url' ) );
			}
			$this->assertSame( $expected, $listed, $what );
			$this->assertSame( $expected, array_column( $this->keyed( '/visits', $query )['items'], 'url' ), $what . ', one page' );
		}
	}
}
