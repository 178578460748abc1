<?php
namespace CrawlwatchMonitor\Tests;

/**
 * /visits narrowed by bot, page and a part of the address, alone and
 * together: whether the counts come from the daily sums, the tail or the raw
 * rows, every page holds exactly the visits that match, newest first.
 */
final class VisitFilterTest extends Test_Case {
	private const BOTS = array( array( 'Googlebot', 'seo' ), array( 'GPTBot', 'geo_ai' ), array( 'facebookexternalhit', 'social' ) );
	private const URLS = array( '/blog/alpha/', '/Blog/Beta/', '/shop/alpha/', '/caf%C3%A9/' );

	/** @var array<int, array{bot: string, category: string, url: string}> newest first */
	private array $recorded = array();

	private function visit( string $time, int $bot, int $url ): void {
		[ $name, $category ] = self::BOTS[ $bot ];
		$this->record( $time, $name, $category, self::URLS[ $url ] );
		array_unshift( $this->recorded, array( 'bot' => $name, 'category' => $category, 'url' => self::URLS[ $url ] ) );
	}

	public function test_every_filter_pages_through_exactly_the_matching_visits(): void {
		// Recorded oldest first, one a minute within a day, so the order is known.
		$n = 0;
		foreach ( array( '-4 days', '-2 days', 'today' ) as $d => $day ) {
			for ( $i = 0; $i < 9 + 3 * $d; $i++ ) {
				$this->visit( sprintf( '%s 08:%02d', $day, $i ), $n % 3, ( $n * 7 + $d ) % 4 );
				++$n;
			}
		}
		$this->assertFiltered( 'raw rows only' );
		$this->roll_up_everything();
		$this->visit( 'today 09:30', 1, 0 );
		$this->assertFiltered( 'daily sums and a tail' );
	}

	private function assertFiltered( string $stage ): void {
		$start = self::local_day( '-6 days' );
		$cases = array(
			'bot'           => array( array( 'bot_name' => 'GPTBot' ), fn( $v ) => 'GPTBot' === $v['bot'] ),
			'page'          => array( array( 'url' => '/blog/alpha/' ), fn( $v ) => '/blog/alpha/' === $v['url'] ),
			// Any case, and a typed accent found in its stored, encoded form.
			'search'        => array( array( 'search' => 'BLOG' ), fn( $v ) => false !== stripos( $v['url'], 'blog' ) ),
			'search accent' => array( array( 'search' => 'café' ), fn( $v ) => '/caf%C3%A9/' === $v['url'] ),
			'wildcards'     => array( array( 'search' => '%_' ), fn( $v ) => false ),
			'bot and page'  => array( array( 'bot_name' => 'Googlebot', 'search' => 'alpha' ), fn( $v ) => 'Googlebot' === $v['bot'] && str_contains( $v['url'], 'alpha' ) ),
			'category+bot'  => array( array( 'bot_category' => 'seo', 'bot_name' => 'GPTBot' ), fn( $v ) => false ),
			// A part of a bot's name, in any case; % and _ are looked for as themselves.
			'name part'     => array( array( 'bot_contains' => 'gpt' ), fn( $v ) => 'GPTBot' === $v['bot'] ),
			'name part, two bots' => array( array( 'bot_contains' => 'BOT' ), fn( $v ) => in_array( $v['bot'], array( 'Googlebot', 'GPTBot' ), true ) ),
			'name wildcard' => array( array( 'bot_contains' => '_' ), fn( $v ) => false ),
			'part and name' => array( array( 'bot_contains' => 'bot', 'bot_name' => 'Googlebot' ), fn( $v ) => 'Googlebot' === $v['bot'] ),
			'part and page' => array( array( 'bot_contains' => 'bot', 'search' => 'alpha' ), fn( $v ) => 'facebookexternalhit' !== $v['bot'] && str_contains( $v['url'], 'alpha' ) ),
		);
		foreach ( $cases as $name => [ $query, $matches ] ) {
			$expected = array_values( array_map( fn( $v ) => $v['bot'] . ' ' . $v['url'], array_filter( $this->recorded, $matches ) ) );
			$query   += array( 'start_date' => $start, 'per_page' => '4' );
			$first    = $this->keyed( '/visits', $query );
			$this->assertSame( count( $expected ), $first['total'], "$stage, $name" );
			$listed = array();
			for ( $page = 1; $page <= $first['total_pages']; $page++ ) {
				foreach ( $this->keyed( '/visits', $query + array( 'page' => (string) $page ) )['items'] as $item ) {
					$listed[] = $item['bot_name'] . ' ' . $item['url'];
				}
			}
			$this->assertSame( $expected, $listed, "$stage, $name" );
		}
	}

	public function test_page_sizes_and_filter_lengths(): void {
		$this->visit( 'today 08:00', 0, 0 );
		$this->assertSame( 200, $this->keyed( '/visits', array( 'per_page' => '200' ) )['per_page'] );
		foreach ( array( array( 'per_page' => '201' ), array( 'search' => str_repeat( 'a', 2001 ) ), array( 'bot_name' => array( 'x' ) ), array( 'bot_contains' => str_repeat( 'b', 2001 ) ) ) as $query ) {
			$response = $this->rest( 'GET', self::NS . '/visits', $query, array( 'X-Crawlwatch-API-Key' => self::key() ) );
			$this->assertSame( 400, $response->get_status(), wp_json_encode( $query ) );
			$this->assertMatchesRegularExpression( '/^Le paramètre (per_page|search|bot_name|bot_contains) /', $response->get_data()['message'] );
		}
	}
}
