<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;

/** GET /referrals: the people sent, and each operator's crawls against them. */
final class ReferralReportTest extends Test_Case {
	private function sent( string $day, string $source, string $operator, string $path, int $times = 1 ): void {
		for ( $i = 0; $i < $times; $i++ ) {
			$this->assertTrue( Plugin::instance()->referral_store()->record( $day, $source, $operator, $path ) );
		}
	}

	public function test_sources_days_pages_and_each_operators_pages_per_person_sent(): void {
		$crawls = array(
			array( '2026-05-02 10:00', 'GPTBot', 'geo_ai' ),
			array( '2026-05-02 11:00', 'GPTBot', 'geo_ai' ),
			array( '2026-05-03 09:00', 'ChatGPT-User', 'geo_ai' ),
			array( '2026-05-03 09:30', 'ClaudeBot', 'geo_ai' ),
			array( '2026-05-03 09:40', 'ClaudeBot', 'geo_ai' ),
			array( '2026-05-02 08:00', 'Bytespider', 'geo_ai' ),
			array( '2026-05-02 08:00', 'Googlebot', 'seo' ),
			array( '2026-05-03 08:00', 'Googlebot', 'seo' ),
			array( '2026-05-03 08:00', 'Googlebot', 'seo' ),
			// A search-only operator that sent nobody, and tools anyone runs.
			array( '2026-05-03 08:00', 'AhrefsBot', 'seo' ),
			array( '2026-05-03 08:00', 'HeadlessChrome', 'other' ),
			array( '2026-05-03 08:00', 'python-requests', 'other' ),
			// Outside the range.
			array( '2026-05-04 00:30', 'GPTBot', 'geo_ai' ),
		);
		foreach ( array_slice( $crawls, 0, 6 ) as [ $time, $bot, $category ] ) {
			$this->record( $time, $bot, $category, '/' );
		}
		// Some visits rolled up into the daily sums, the others still raw: both count.
		$this->roll_up_everything();
		foreach ( array_slice( $crawls, 6 ) as [ $time, $bot, $category ] ) {
			$this->record( $time, $bot, $category, '/' );
		}
		$this->sent( '2026-05-02', 'ChatGPT', 'OpenAI', '/guide/', 2 );
		$this->sent( '2026-05-03', 'ChatGPT', 'OpenAI', '/guide/' );
		$this->sent( '2026-05-03', 'ChatGPT', 'OpenAI', '/contact/' );
		$this->sent( '2026-05-03', 'Gemini', 'Google', '/guide/' );
		$this->sent( '2026-05-03', 'Perplexity', 'Perplexity', '/a-propos/' );
		$this->sent( '2026-05-01', 'Claude', 'Anthropic', '/guide/' ); // the day before the range

		$answer = $this->keyed( '/referrals', array( 'start_date' => '2026-05-02', 'end_date' => '2026-05-03' ) );
		$this->assertSame(
			array(
				'start_date'  => '2026-05-02',
				'end_date'    => '2026-05-03',
				'total'       => 6,
				'by_source'   => array(
					array( 'source' => 'ChatGPT', 'operator' => 'OpenAI', 'count' => 4 ),
					array( 'source' => 'Gemini', 'operator' => 'Google', 'count' => 1 ),
					array( 'source' => 'Perplexity', 'operator' => 'Perplexity', 'count' => 1 ),
				),
				'by_day'      => array(
					array( 'date' => '2026-05-02', 'source' => 'ChatGPT', 'count' => 2 ),
					array( 'date' => '2026-05-03', 'source' => 'ChatGPT', 'count' => 2 ),
					array( 'date' => '2026-05-03', 'source' => 'Gemini', 'count' => 1 ),
					array( 'date' => '2026-05-03', 'source' => 'Perplexity', 'count' => 1 ),
				),
				'top_pages'   => array(
					array( 'url' => '/guide/', 'count' => 4 ),
					array( 'url' => '/a-propos/', 'count' => 1 ),
					array( 'url' => '/contact/', 'count' => 1 ),
				),
				'by_operator' => array(
					array( 'operator' => 'OpenAI', 'crawls' => 3, 'referrals' => 4, 'pages_per_referral' => 0.8 ),
					array( 'operator' => 'Google', 'crawls' => 3, 'referrals' => 1, 'pages_per_referral' => 3 ),
					array( 'operator' => 'Perplexity', 'crawls' => 0, 'referrals' => 1, 'pages_per_referral' => 0 ),
					array( 'operator' => 'Anthropic', 'crawls' => 2, 'referrals' => 0, 'pages_per_referral' => null ),
					array( 'operator' => 'ByteDance', 'crawls' => 1, 'referrals' => 0, 'pages_per_referral' => null ),
				),
			),
			$answer
		);
		// A range with nothing: the same shape, all empty.
		$this->assertSame(
			array( 'total' => 0, 'by_source' => array(), 'by_day' => array(), 'top_pages' => array(), 'by_operator' => array() ),
			array_diff_key( $this->keyed( '/referrals', array( 'start_date' => '2025-01-01', 'end_date' => '2025-01-31' ) ), array_flip( array( 'start_date', 'end_date' ) ) )
		);
	}

	public function test_refusals_are_json_in_french(): void {
		$this->assertRefusal( 401, $this->http( 'GET', '/wp-json' . self::NS . '/referrals' ), 'Clé API invalide' );
		$this->assertRefusal(
			400,
			$this->http( 'GET', '/wp-json' . self::NS . '/referrals?start_date=2026-05-03&end_date=2026-05-02', array( 'X-Crawlwatch-API-Key' => self::key() ) ),
			'postérieure'
		);
	}
}
