<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;

/**
 * Crawler requests sent over HTTP through a trusted proxy (the tests reach
 * the site from 127.0.0.1) with chosen client addresses: each visit is
 * recorded with its verdict, /stats and /visits report them, and no table
 * keeps any of the addresses.
 */
final class TrustTest extends Test_Case {
	private const OPENAI = '4.151.71.180';

	protected function setUp(): void {
		parent::setUp();
		Plugin::instance()->settings()->save_proxies( '127.0.0.1', 'X-Forwarded-For' );
	}

	protected function tearDown(): void {
		Plugin::instance()->settings()->save_proxies( '', '' );
		parent::tearDown();
	}

	/**
	 * The verification table of VerificationTest, each case sent as a
	 * request: the verdict stored with the visit is the one the check gives.
	 */
	public function test_each_visit_is_recorded_with_the_verdict_on_its_client_address(): void {
		$sent = array();
		foreach ( VerificationTest::claims() as $case => [ $bot, $address, $verdict ] ) {
			if ( '' === $address ) {
				continue; // A proxy always says who it forwards.
			}
			$path          = '/verification-' . count( $sent ) . '/';
			$sent[ $path ] = array( $case, $verdict );
			$this->visit( "Mozilla/5.0 (compatible; $bot/1.0)", $address, $path );
		}
		// Not through the proxy: the header a client forged is not read.
		$this->assertSame( 404, $this->http( 'GET', '/forged/', array( 'User-Agent' => self::GOOGLEBOT, 'X-Forwarded-For' => '66.249.66.1' ) )['status'] );
		// The proxy itself named as the client: a forged left part is not read either.
		$this->visit( self::GOOGLEBOT, '66.249.66.1, 203.0.113.9', '/forged-left/' );
		$sent['/forged-left/'] = array( 'forged left part', 'impostor' );

		$found = array();
		foreach ( $this->keyed( '/visits', array( 'per_page' => '200' ) )['items'] as $item ) {
			$found[ $item['url'] ] = $item['verification'];
		}
		foreach ( $sent as $path => [ $case, $verdict ] ) {
			$this->assertSame( $verdict, $found[ $path ] ?? null, $case );
		}
		Plugin::instance()->settings()->save_proxies( '10.0.0.1', 'X-Forwarded-For' );
		$this->http( 'GET', '/forged/', array( 'User-Agent' => self::GOOGLEBOT, 'X-Forwarded-For' => '66.249.66.1' ) );
		$this->assertSame( 'impostor', $this->keyed( '/visits', array( 'search' => 'forged/' ) )['items'][0]['verification'], 'an untrusted sender’s header is ignored' );
	}

	public function test_stats_and_visits_tell_genuine_crawlers_from_impostors_and_keep_no_address(): void {
		$gptbot = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)';
		$claude = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; ClaudeBot/1.0; +claudebot@anthropic.com)';
		$visits = array(
			array( self::GOOGLEBOT, '66.249.66.1', '/' ),           // a real Googlebot address
			array( self::GOOGLEBOT, '2001:4860:4801:10::1', '/guide/' ),
			array( self::GOOGLEBOT, '203.0.113.9', '/' ),           // a foreign one claiming Googlebot
			array( self::GOOGLEBOT, '203.0.113.9', '/contact/' ),
			array( $gptbot, '66.249.66.1', '/guide/' ),             // a Google address claiming GPTBot
			array( $gptbot, self::OPENAI, '/feed/' ),
			array( $claude, '203.0.113.9', '/' ),                   // no published way to check it
		);
		foreach ( $visits as [ $agent, $address, $path ] ) {
			$this->visit( $agent, $address, $path );
		}
		$expected = array(
			'Googlebot' => array( 4, 2, 2 ),
			'GPTBot'    => array( 2, 1, 1 ),
			'ClaudeBot' => array( 1, 0, 0 ),
		);
		$filtered = array(
			'verified'   => array( 3, array( 'Googlebot', 'GPTBot' ) ),
			'impostor'   => array( 3, array( 'Googlebot', 'GPTBot' ) ),
			'unverified' => array( 1, array( 'ClaudeBot' ) ),
		);
		// As recorded (above the rollup's mark), then from the daily sums.
		foreach ( array( 'recorded', 'folded' ) as $state ) {
			if ( 'folded' === $state ) {
				$this->roll_up_everything();
			}
			$stats = $this->keyed( '/stats' );
			$this->assertSame( 3, $stats['impostor_visits'], $state );
			$bots = array();
			foreach ( $stats['by_bot'] as $row ) {
				$bots[ $row['bot_name'] ] = array( $row['count'], $row['verified_count'], $row['impostor_count'] );
			}
			$this->assertSame( $expected, $bots, $state );
			foreach ( $filtered as $verdict => [ $total, $names ] ) {
				$list = $this->keyed( '/visits', array( 'verification' => $verdict ) );
				$this->assertSame( $total, $list['total'], "$state: $verdict" );
				$this->assertEqualsCanonicalizing( $names, array_values( array_unique( array_column( $list['items'], 'bot_name' ) ) ), "$state: $verdict" );
				$this->assertSame( array( $verdict ), array_values( array_unique( array_column( $list['items'], 'verification' ) ) ) );
			}
			$one = $this->keyed( '/visits', array( 'verification' => 'impostor', 'bot_name' => 'GPTBot' ) );
			$this->assertSame( array( 1, $gptbot, '/guide/' ), array( $one['total'], $one['items'][0]['user_agent'], $one['items'][0]['url'] ), $state );
		}
		$this->assertNoTableHolds( array( '66.249.66.1', '203.0.113.9', self::OPENAI, '2001:4860:4801:10::1', '2001:4860:4801:10:0:0:0:1' ) );
	}

	/** A crawler's request as the trusted proxy forwards it. */
	private function visit( string $agent, string $client, string $path ): void {
		$answer = $this->http( 'GET', $path, array( 'User-Agent' => $agent, 'X-Forwarded-For' => $client ) );
		$this->assertContains( $answer['status'], array( 200, 301, 404 ), $path );
	}

	/** No value of any table of the database (options, transients, ours, core's) holds one of $addresses. */
	private function assertNoTableHolds( array $addresses ): void {
		global $wpdb;
		$pattern = '/(?<![0-9a-f.:])(?:' . implode( '|', array_map( static fn( $a ) => preg_quote( $a, '/' ), $addresses ) ) . ')(?![0-9a-f.:\/])/i';
		$tables  = $wpdb->get_col( 'SHOW TABLES' );
		$this->assertNotEmpty( $tables );
		foreach ( $tables as $table ) {
			foreach ( $wpdb->get_results( "SELECT * FROM `$table`", ARRAY_N ) as $row ) {
				foreach ( $row as $value ) {
					$this->assertSame( 0, preg_match( $pattern, (string) $value ), "$table holds a client address: " . substr( (string) $value, 0, 200 ) );
				}
			}
		}
	}
}
