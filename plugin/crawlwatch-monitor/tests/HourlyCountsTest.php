<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Hourly_Counts;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Visit_Store;

/**
 * /stats by hour for a day or two: on the site's own clock, through its
 * clock changes and in zones half or three quarters of an hour off UTC,
 * adding up to the days' counts whether the visits are rolled up or not.
 */
final class HourlyCountsTest extends Test_Case {
	public function test_a_day_or_two_come_by_hour_adding_up_to_their_days(): void {
		$today     = wp_date( 'Y-m-d' );
		$yesterday = self::local_day( '-1 day' );
		$this->record( 'yesterday 23:59', 'Googlebot', 'seo', '/' );
		$this->record( 'today 00:10', 'Googlebot', 'seo', '/' );
		$this->record( 'today 00:50', 'GPTBot', 'geo_ai', '/' );
		$this->roll_up_everything();
		// Raw rows the rollup has not counted yet are hours too.
		$this->record( 'today 00:59', 'Googlebot', 'seo', '/a/' );
		$this->record( 'today 01:00', 'Googlebot', 'seo', '/b/' );

		$day = $this->keyed( '/stats', array( 'start_date' => $today, 'end_date' => $today ) );
		$this->assertSame(
			array(
				array( 'hour' => "$today 00:00", 'category' => 'seo', 'count' => 2 ),
				array( 'hour' => "$today 00:00", 'category' => 'geo_ai', 'count' => 1 ),
				array( 'hour' => "$today 01:00", 'category' => 'seo', 'count' => 1 ),
			),
			$day['by_hour']
		);
		$two = $this->keyed( '/stats', array( 'start_date' => $yesterday, 'end_date' => $today ) );
		$this->assertSame( array( 'hour' => "$yesterday 23:00", 'category' => 'seo', 'count' => 1 ), $two['by_hour'][0] );
		$this->assertSame( self::per_day( $two['by_day'] ), self::per_day( $two['by_hour'], 'hour' ) );
		// Three days are drawn by day: no hours are sent.
		$three = $this->keyed( '/stats', array( 'start_date' => self::local_day( '-2 days' ), 'end_date' => $today ) );
		$this->assertArrayNotHasKey( 'by_hour', $three );
	}

	/**
	 * @dataProvider clocks
	 * @param array<int, string>    $utc_moments visits, in UTC
	 * @param array<string, int>    $hours       the hours they make on the site's clock
	 */
	public function test_hours_are_the_site_clock_s( string $zone, string $day, array $utc_moments, array $hours ): void {
		$zone  = new \DateTimeZone( $zone );
		$store = Plugin::instance()->store();
		foreach ( $utc_moments as $moment ) {
			$this->assertTrue( $store->record( ( new \DateTimeImmutable( $moment, new \DateTimeZone( 'UTC' ) ) )->getTimestamp(), 'Googlebot', 'seo', '/', 200, $zone ) );
		}
		$counts = ( new Hourly_Counts( Plugin::instance()->schema(), $store, $zone ) )->between( $day, $day );
		$this->assertSame( $hours, array_column( $counts, 'count', 'hour' ) );
	}

	public static function clocks(): array {
		return array(
			// Paris goes back from 03:00 to 02:00: both passes of 02:00 are one hour of the site's clock.
			'Paris, clocks back' => array( 'Europe/Paris', '2024-10-27', array( '2024-10-27 00:30:00', '2024-10-27 01:30:00', '2024-10-27 02:00:00' ), array( '2024-10-27 02:00' => 2, '2024-10-27 03:00' => 1 ) ),
			// Paris goes forward from 02:00 to 03:00: there is no 02:00.
			'Paris, clocks forward' => array( 'Europe/Paris', '2024-03-31', array( '2024-03-31 00:59:59', '2024-03-31 01:00:00' ), array( '2024-03-31 01:00' => 1, '2024-03-31 03:00' => 1 ) ),
			// Kolkata is 5 h 30 ahead: 18:29 UTC is 23:59 the same day, 03:45 and 04:14 UTC are both in 09:00.
			'Kolkata, half an hour' => array( 'Asia/Kolkata', '2024-06-01', array( '2024-05-31 18:30:00', '2024-06-01 03:45:00', '2024-06-01 04:14:59', '2024-06-01 18:29:59', '2024-06-01 18:30:00' ), array( '2024-06-01 00:00' => 1, '2024-06-01 09:00' => 2, '2024-06-01 23:00' => 1 ) ),
			// Kathmandu is 5 h 45 ahead: 00:14 UTC is 05:59, 00:15 is 06:00.
			'Kathmandu, three quarters' => array( 'Asia/Kathmandu', '2024-06-01', array( '2024-06-01 00:14:59', '2024-06-01 00:15:00' ), array( '2024-06-01 05:00' => 1, '2024-06-01 06:00' => 1 ) ),
		);
	}

	public function test_no_hours_where_the_raw_visits_are_gone(): void {
		$today = wp_date( 'Y-m-d' );
		$this->record( 'today 08:00', 'Googlebot', 'seo', '/' );
		$hours = new Hourly_Counts( Plugin::instance()->schema(), Plugin::instance()->store(), wp_timezone() );
		$this->assertCount( 1, $hours->between( $today, $today ) );
		// The retention has purged the days before today: yesterday's hours can no longer be told.
		update_option( Visit_Store::PURGED_OPTION, $today, false );
		$this->assertNull( $hours->between( self::local_day( '-1 day' ), $today ) );
		$this->assertCount( 1, $hours->between( $today, $today ) );
	}

	/** Counts per day and category, from elements dated by `$field`. */
	private static function per_day( array $elements, string $field = 'date' ): array {
		$days = array();
		foreach ( $elements as $element ) {
			$key          = substr( $element[ $field ], 0, 10 ) . ' ' . $element['category'];
			$days[ $key ] = ( $days[ $key ] ?? 0 ) + $element['count'];
		}
		ksort( $days );
		return $days;
	}
}
