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
	/** Days of visits: month edges, a whole month, and a few in between. */
	private const DAYS = array( '2026-01-31', '2026-02-01', '2026-02-14', '2026-02-28', '2026-03-01', '2026-03-02', '2026-03-31', '2026-04-01', '2026-04-15' );

	private const RANGES = array(
		'inside one month'              => array( '2026-02-02', '2026-02-27' ),
		'across one month\'s end'       => array( '2026-01-31', '2026-02-01' ),
		'whole months only'             => array( '2026-02-01', '2026-03-31' ),
		'partial, whole, partial'       => array( '2026-01-31', '2026-04-01' ),
		'from a 1st to a mid-month day' => array( '2026-02-01', '2026-04-14' ),
		'from mid-month to a month end' => array( '2026-02-14', '2026-03-31' ),
		'everything'                    => array( '2025-12-01', '2026-04-30' ),
		// A month cut by the range whose other days hold nothing is read whole.
		'nothing before, in a month'    => array( '2026-01-15', '2026-02-10' ),
		'nothing after, in a month'     => array( '2026-03-02', '2026-04-20' ),
		'nothing around, in a month'    => array( '2026-01-20', '2026-01-31' ),
	);

	protected function setUp(): void {
		parent::setUp();
		// Twelve pages with counts that differ by day, so every range ranks them
		// differently, with ties broken by address.
		foreach ( self::DAYS as $d => $day ) {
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
		foreach ( self::RANGES as $what => [ $start, $end ] ) {
			$expected = $wpdb->get_results(
				$wpdb->prepare( "SELECT url, COUNT(*) AS count FROM $visits WHERE day BETWEEN %s AND %s GROUP BY url ORDER BY count DESC, url ASC LIMIT 10", $start, $end ),
				ARRAY_A
			);
			$expected = array_map( static fn( $row ) => array( 'url' => $row['url'], 'count' => (int) $row['count'] ), $expected );
			$this->assertSame( $expected, $this->keyed( '/stats', array( 'start_date' => $start, 'end_date' => $end ) )['top_urls'], $what );
		}
	}
}
