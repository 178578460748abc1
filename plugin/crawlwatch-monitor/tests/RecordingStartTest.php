<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Recording_Start;

/**
 * When the plugin began recording, as /database and /ping give it: the day
 * of its first activation, or the oldest day it holds when that is earlier.
 */
final class RecordingStartTest extends Test_Case {
	private mixed $noted;

	protected function setUp(): void {
		parent::setUp();
		$this->noted = get_option( Recording_Start::OPTION );
		delete_option( Recording_Start::OPTION );
	}

	protected function tearDown(): void {
		delete_option( Recording_Start::OPTION );
		if ( false !== $this->noted ) {
			add_option( Recording_Start::OPTION, $this->noted, '', false );
		}
		parent::tearDown();
	}

	public function test_activation_notes_its_first_day_only(): void {
		$start = Plugin::instance()->recording_start();
		$start->mark();
		$this->assertSame( wp_date( 'Y-m-d' ), get_option( Recording_Start::OPTION ) );
		update_option( Recording_Start::OPTION, '2026-01-05', false );
		$start->mark();
		$this->assertSame( '2026-01-05', get_option( Recording_Start::OPTION ) );
	}

	/** @dataProvider histories */
	public function test_the_first_day_recorded( ?string $noted, array $visits, bool $rolled_up, ?string $expected ): void {
		if ( null !== $noted ) {
			add_option( Recording_Start::OPTION, $noted, '', false );
		}
		foreach ( $visits as $moment ) {
			$this->record( $moment, 'Googlebot', 'seo', '/' );
		}
		if ( $rolled_up ) {
			$this->roll_up_everything();
		}
		$expected = null === $expected ? null : self::day( $expected );
		$this->assertSame( $expected, $this->keyed( '/database' )['recording_since'] );
		$ping = $this->rest( 'GET', self::NS . '/ping' )->get_data();
		$this->assertSame( $expected, $ping['recording_since'] );
	}

	/** The site's calendar day `$when` from now, as the visits recorded at that day's hours have. */
	private static function day( string $when ): string {
		return ( new \DateTimeImmutable( $when, wp_timezone() ) )->format( 'Y-m-d' );
	}

	public static function histories(): array {
		$day = static fn( string $when ) => self::day( $when );
		return array(
			'nothing noted, nothing recorded'      => array( null, array(), false, null ),
			'noted, nothing recorded yet'          => array( $day( '-3 days' ), array(), false, '-3 days' ),
			'noted before the first visit'         => array( $day( '-10 days' ), array( '-2 days 10:00' ), true, '-10 days' ),
			// A site that had the plugin before the day was noted: its oldest day, rolled up or not.
			'older visits than the note, rolled up' => array( $day( '-1 day' ), array( '-40 days 10:00', '-2 days 10:00' ), true, '-40 days' ),
			'older visits, not rolled up yet'      => array( null, array( '-5 days 23:00' ), false, '-5 days' ),
			'a note that is no day'                => array( 'hier', array( '-6 days 12:00' ), false, '-6 days' ),
		);
	}
}
