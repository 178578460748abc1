<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Rate_Limiter;

final class RateLimitTest extends Test_Case {
	protected function tearDown(): void {
		Plugin::instance()->limiter()->reset( '127.0.0.1' );
		parent::tearDown();
	}

	public function test_guessing_the_key_is_stopped_after_ten_failures_a_minute(): void {
		for ( $i = 0; $i < Rate_Limiter::LIMIT / 2; $i++ ) {
			$guess = $this->http( 'POST', '/wp-json' . self::NS . '/auth', array( 'Content-Type' => 'application/json' ), '{"api_key":"cwm_guess' . $i . '"}' );
			$this->assertSame( array( 'authenticated' => false ), $guess['json'] );
			$this->assertRefusal( 401, $this->http( 'GET', '/wp-json' . self::NS . '/stats', array( 'X-Crawlwatch-API-Key' => 'cwm_guess' . $i ) ) );
		}
		// Now even the right key is refused from this address, on both doors.
		$this->assertRefusal( 429, $this->http( 'GET', '/wp-json' . self::NS . '/stats', array( 'X-Crawlwatch-API-Key' => self::key() ) ), 'Trop de tentatives' );
		$this->assertRefusal( 429, $this->http( 'POST', '/wp-json' . self::NS . '/auth', array( 'Content-Type' => 'application/json' ), wp_json_encode( array( 'api_key' => self::key() ) ) ) );
		$this->assertSame( 200, $this->http( 'GET', '/wp-json' . self::NS . '/ping' )['status'], 'ping needs no key and stays open' );

		global $wpdb;
		$stored = $wpdb->get_col( "SELECT option_name FROM {$wpdb->options} WHERE option_name LIKE '%crawlwatch_monitor_fail_%'" );
		$this->assertNotEmpty( $stored );
		$this->assertStringNotContainsString( '127.0.0.1', implode( ' ', $stored ), 'addresses are stored hashed' );
	}
}
