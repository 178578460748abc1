<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Visit_Store;

/**
 * The answers crawlers got, and one bot's record: for ranges cut anywhere in
 * a month, with a bot that appears within them, the figures of /stats are
 * what counting the single visits gives, folded or not, and stay so once the
 * single visits are purged.
 */
final class CrawlHealthTest extends Test_Case {
	/** ClaudeBot first comes on 2026-03-01. */
	private const BOTS = array( 'Googlebot' => 'seo', 'GPTBot' => 'geo_ai', 'ClaudeBot' => 'geo_ai' );

	/** Statuses taken in turn; 0 (never set) and 102 belong to no class. */
	private const STATUSES = array( 200, 404, 200, 301, 500, 200, 410, 0, 200, 503, 404, 102, 200 );

	private const RANGES = self::MONTH_EDGE_RANGES + array( 'the new bot\'s first day' => array( '2026-03-01', '2026-03-01' ) );

	protected function setUp(): void {
		parent::setUp();
		$turn = 0;
		foreach ( self::MONTH_EDGE_DAYS as $d => $day ) {
			foreach ( array_keys( self::BOTS ) as $b => $bot ) {
				if ( 'ClaudeBot' === $bot && $day < '2026-03-01' ) {
					continue;
				}
				for ( $page = 0; $page < 14; $page++ ) {
					for ( $k = ( $page * 7 + $d * 5 + $b * 3 ) % 4; $k > 0; $k-- ) {
						$this->record( "$day 12:00", $bot, self::BOTS[ $bot ], "/page-$page/", self::STATUSES[ $turn++ % count( self::STATUSES ) ] );
					}
				}
			}
		}
	}

	public function test_the_figures_are_the_single_visits_folded_or_not_and_after_the_purge(): void {
		$this->roll_up_everything();
		// Not folded yet: a page the new bot gets wrong, and one more error where errors tie.
		$this->record( '2026-03-01 08:00', 'ClaudeBot', 'geo_ai', '/nouvelle/', 404 );
		$this->record( '2026-02-14 08:00', 'Googlebot', 'seo', '/page-3/', 500 );
		$expected = $this->assertFiguresOfTheSingleVisits();

		$this->roll_up_everything();
		( new Visit_Store( Plugin::instance()->schema(), 0 ) )->purge_batch( '2026-12-31', 100000 );
		$this->assertSame( 0, $this->raw_rows() );
		foreach ( $expected as $case => $figures ) {
			[ $query, $values ] = $figures;
			$this->assertSame( $values, $this->figures( $query ), "$case, single visits purged" );
		}
	}

	public function test_each_bot_is_seen_from_its_first_day_to_its_last_over_everything(): void {
		$this->roll_up_everything();
		$this->record( '2026-05-02 09:00', 'GPTBot', 'geo_ai', '/', 200 ); // later than the range, not folded
		$stats = $this->keyed( '/stats', array( 'start_date' => '2026-03-01', 'end_date' => '2026-03-31' ) );
		$seen  = array_column( $stats['by_bot'], null, 'bot_name' );
		$this->assertSame( array( '2026-01-31', '2026-04-15' ), array( $seen['Googlebot']['first_seen'], $seen['Googlebot']['last_seen'] ) );
		$this->assertSame( array( '2026-01-31', '2026-05-02' ), array( $seen['GPTBot']['first_seen'], $seen['GPTBot']['last_seen'] ) );
		$this->assertSame( array( '2026-03-01', '2026-04-15' ), array( $seen['ClaudeBot']['first_seen'], $seen['ClaudeBot']['last_seen'] ), 'new in the range' );
		$this->assertArrayNotHasKey( 'first_seen', $stats, 'only a bot\'s record has its own days' );
		$claude = $this->keyed( '/stats', array( 'start_date' => '2026-02-01', 'end_date' => '2026-02-28', 'bot' => 'ClaudeBot' ) );
		$this->assertSame( array( 0, '2026-03-01', '2026-04-15' ), array( $claude['total_visits'], $claude['first_seen'], $claude['last_seen'] ) );
		$sql = $this->keyed( '/stats', array( 'bot' => "' OR 1=1 -- " ) );
		$this->assertSame( array( 0, array(), null ), array( $sql['total_visits'], $sql['by_bot'], $sql['first_seen'] ), 'a name, never SQL' );
	}

	/**
	 * For every range, every bot and every bot together: /stats against the
	 * single visits. Returns what was compared, to compare again later.
	 *
	 * @return array<string, array{0: array, 1: array}>
	 */
	private function assertFiguresOfTheSingleVisits(): array {
		$compared = array();
		foreach ( self::RANGES as $what => [ $start, $end ] ) {
			foreach ( array_merge( array( null ), array_keys( self::BOTS ) ) as $bot ) {
				$case  = $what . ( null === $bot ? '' : ", $bot" );
				$query = array( 'start_date' => $start, 'end_date' => $end ) + ( null === $bot ? array() : array( 'bot' => $bot ) );
				$found = $this->figures( $query );
				$this->assertSame( $this->counted( $start, $end, $bot ), $found, $case );
				$compared[ $case ] = array( $query, $found );
			}
		}
		return $compared;
	}

	/** The figures of /stats this test checks. */
	private function figures( array $query ): array {
		$stats = $this->keyed( '/stats', $query );
		return array(
			'total_visits' => $stats['total_visits'],
			'by_day'       => $stats['by_day'],
			'top_urls'     => $stats['top_urls'],
			'by_status'    => $stats['by_status'],
			'top_errors'   => $stats['top_errors'],
		);
	}

	/** The same figures, counted from the single visits. */
	private function counted( string $start, string $end, ?string $bot ): array {
		global $wpdb;
		$where = $wpdb->prepare( 'FROM ' . Plugin::instance()->schema()->visits() . ' WHERE day BETWEEN %s AND %s', $start, $end )
			. ( null === $bot ? '' : $wpdb->prepare( ' AND bot_name = %s', $bot ) );
		$ints     = static fn( array $rows, array $names ) => array_map(
			static function ( $row ) use ( $names ) {
				foreach ( $names as $name ) {
					$row[ $name ] = (int) $row[ $name ];
				}
				return $row;
			},
			$rows
		);
		$classes  = array_map( 'intval', array_column( $wpdb->get_results( "SELECT status DIV 100 AS c, COUNT(*) AS n $where GROUP BY c", ARRAY_A ), 'n', 'c' ) );
		$by_day   = $wpdb->get_results( "SELECT day AS date, category, COUNT(*) AS count $where GROUP BY day, category ORDER BY day, FIELD(category, 'seo', 'geo_ai', 'social', 'other')", ARRAY_A );
		return array(
			'total_visits' => (int) $wpdb->get_var( "SELECT COUNT(*) $where" ),
			'by_day'       => $ints( $by_day, array( 'count' ) ),
			'top_urls'     => $ints( $wpdb->get_results( "SELECT url, COUNT(*) AS count $where GROUP BY url ORDER BY count DESC, url LIMIT 10", ARRAY_A ), array( 'count' ) ),
			'by_status'    => array_map( static fn( $c ) => array( 'status_class' => $c . 'xx', 'count' => $classes[ $c ] ?? 0 ), range( 2, 5 ) ),
			'top_errors'   => $ints( $wpdb->get_results( "SELECT url, status, COUNT(*) AS count $where AND status BETWEEN 400 AND 599 GROUP BY url, status ORDER BY count DESC, url, status LIMIT 10", ARRAY_A ), array( 'status', 'count' ) ),
		);
	}
}
