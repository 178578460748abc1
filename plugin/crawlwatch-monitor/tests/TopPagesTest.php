<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;

/**
 * The top pages add whole months from the monthly sums and the days around
 * them from the daily ones: for ranges cut anywhere in a month, they must be
 * what counting the single visits gives, before and after an upgrade from the
 * schema that had no monthly sums.
 */
final class TopPagesTest extends Test_Case {
	protected function setUp(): void {
		parent::setUp();
		// Twelve pages with counts that differ by day, so every range ranks them
		// differently, with ties broken by address.
		foreach ( self::MONTH_EDGE_DAYS as $d => $day ) {
			for ( $page = 0; $page < 12; $page++ ) {
				for ( $k = ( $page * 7 + $d * 5 ) % 4; $k > 0; $k-- ) {
					$this->record( "$day 12:00", 'Googlebot', 'seo', "/page-$page/" );
				}
			}
		}
	}

	public function test_top_pages_match_the_single_visits_for_every_range(): void {
		$this->roll_up_everything();
		$this->record( '2026-03-01 08:00', 'GPTBot', 'geo_ai', '/page-11/' ); // a tail, not rolled up yet
		$this->record( '2026-02-14 08:00', 'GPTBot', 'geo_ai', '/new/' );
		$this->assertTopPages();
	}

	public function test_hundreds_of_pages_tied_with_the_tenth_are_ranked_by_address(): void {
		$this->clear_visits();
		for ( $page = 0; $page < 260; $page++ ) {
			$this->record( '2026-03-10 12:00', 'Googlebot', 'seo', sprintf( '/tied-%03d/', 259 - $page ) );
		}
		foreach ( array( '/z-first/', '/z-first/', '/z-first/', '/z-second/', '/z-second/' ) as $url ) {
			$this->record( '2026-03-11 12:00', 'Googlebot', 'seo', $url );
		}
		$this->roll_up_everything();
		$this->assertTopPages();
	}

	private function assertTopPages(): void {
		global $wpdb;
		$visits = Plugin::instance()->schema()->visits();
		foreach ( self::MONTH_EDGE_RANGES as $what => [ $start, $end ] ) {
			$expected = $wpdb->get_results(
				$wpdb->prepare( "SELECT url, COUNT(*) AS count FROM $visits WHERE day BETWEEN %s AND %s GROUP BY url ORDER BY count DESC, url ASC LIMIT 10", $start, $end ),
				ARRAY_A
			);
			$expected = array_map( static fn( $row ) => array( 'url' => $row['url'], 'count' => (int) $row['count'] ), $expected );
			$this->assertSame( $expected, $this->keyed( '/stats', array( 'start_date' => $start, 'end_date' => $end ) )['top_urls'], $what );
		}
	}
}
