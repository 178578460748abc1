<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Rate_Limiter;

/**
 * Wrong keys are limited per address and for the whole site, exactly under
 * concurrency; the right key always passes; /auth takes the key only from a
 * JSON body.
 */
final class RateLimitTest extends Test_Case {
	protected function tearDown(): void {
		unset( $_SERVER['REMOTE_ADDR'] );
		Plugin::instance()->settings()->save_proxies( '', '' );
		Plugin::instance()->limiter()->reset();
		parent::tearDown();
	}

	public function test_the_right_key_passes_whatever_wrong_keys_were_counted(): void {
		$statuses = array();
		for ( $i = 0; $i < Rate_Limiter::LIMIT + 3; $i++ ) {
			$door       = 0 === $i % 2 ? $this->stats_with( 'cwm_guess' . $i ) : $this->auth_with( 'cwm_guess' . $i );
			$statuses[] = 401 === $door['status'] || ( 200 === $door['status'] && false === $door['json']['authenticated'] ) ? 'wrong' : $door['status'];
		}
		$this->assertSame( array_merge( array_fill( 0, Rate_Limiter::LIMIT, 'wrong' ), array( 429, 429, 429 ) ), $statuses );
		$this->assertRefusal( 429, $this->stats_with( 'cwm_guess' ), 'Trop de tentatives' );

		$this->assertSame( 200, $this->stats_with( self::key() )['status'], 'the owner is never locked out' );
		$this->assertSame( array( 'authenticated' => true ), $this->auth_with( self::key() )['json'] );
		$this->assertSame( 200, $this->http( 'GET', '/wp-json' . self::NS . '/ping' )['status'], 'ping needs no key and stays open' );
		$this->assertRefusal( 429, $this->stats_with( 'cwm_guess' ), 'Trop de tentatives' );

		// A minute after the first wrong key, counting starts again.
		$GLOBALS['wpdb']->query( 'UPDATE ' . Plugin::instance()->schema()->failures() . ' SET since = since - ' . Rate_Limiter::WINDOW );
		$this->assertRefusal( 401, $this->stats_with( 'cwm_guess' ), 'Clé API invalide' );
	}

	public function test_concurrent_wrong_keys_are_counted_exactly(): void {
		$multi   = curl_multi_init();
		$handles = array();
		for ( $i = 0; $i < 3 * Rate_Limiter::LIMIT; $i++ ) {
			$handle = curl_init( $_ENV['CRAWLWATCH_SITE_URL'] . '/wp-json' . self::NS . '/stats' );
			curl_setopt_array( $handle, array( CURLOPT_RETURNTRANSFER => true, CURLOPT_TIMEOUT => 60, CURLOPT_HTTPHEADER => array( 'X-Crawlwatch-API-Key: cwm_guess' . $i ) ) );
			curl_multi_add_handle( $multi, $handle );
			$handles[] = $handle;
		}
		do {
			curl_multi_exec( $multi, $running );
			curl_multi_select( $multi, 1 );
		} while ( $running > 0 );
		$statuses = array_map( static fn( $h ) => (int) curl_getinfo( $h, CURLINFO_RESPONSE_CODE ), $handles );
		foreach ( $handles as $handle ) {
			curl_multi_remove_handle( $multi, $handle );
		}
		curl_multi_close( $multi );
		$this->assertSame( array( 401 => Rate_Limiter::LIMIT, 429 => 2 * Rate_Limiter::LIMIT ), array_count_values( $statuses ) + array() );
	}

	/**
	 * Wrong keys spread over many addresses meet the site's cap; no address is
	 * stored in clear, nothing lands in wp_options, and the table stays small.
	 */
	public function test_the_site_cap_holds_across_addresses(): void {
		global $wpdb;
		$options  = (int) $wpdb->get_var( "SELECT COUNT(*) FROM {$wpdb->options}" );
		$statuses = array();
		for ( $i = 0; $i < Rate_Limiter::SITE_LIMIT + 20; $i++ ) {
			$_SERVER['REMOTE_ADDR'] = '192.0.2.' . $i;
			$statuses[]             = $this->rest( 'GET', self::NS . '/stats', array(), array( 'X-Crawlwatch-API-Key' => 'cwm_guess' ) )->get_status();
		}
		$this->assertSame( array( 401 => Rate_Limiter::SITE_LIMIT, 429 => 20 ), array_count_values( $statuses ) );
		$this->assertSame( 200, $this->rest( 'GET', self::NS . '/stats', array(), array( 'X-Crawlwatch-API-Key' => self::key() ) )->get_status() );

		$rows = $wpdb->get_col( 'SELECT bucket FROM ' . Plugin::instance()->schema()->failures() );
		$this->assertLessThanOrEqual( Rate_Limiter::SITE_LIMIT + 1, count( $rows ) );
		$this->assertStringNotContainsString( '192.0.2.', implode( ' ', $rows ), 'addresses are stored hashed' );
		$this->assertSame( $options, (int) $wpdb->get_var( "SELECT COUNT(*) FROM {$wpdb->options}" ) );
	}

	/**
	 * Behind a trusted proxy (the tests reach the site from 127.0.0.1) each
	 * client has its own count: one guesser's wrong keys don't lock out
	 * another client of the same proxy. A header forged by a client that is
	 * not a trusted proxy changes nothing: its count is its own address's.
	 */
	public function test_wrong_keys_are_counted_per_client_behind_a_trusted_proxy(): void {
		Plugin::instance()->settings()->save_proxies( '127.0.0.1', 'X-Forwarded-For' );
		$from = fn( string $client, string $key ) => $this->http( 'GET', '/wp-json' . self::NS . '/stats', array( 'X-Forwarded-For' => $client, 'X-Crawlwatch-API-Key' => $key ) )['status'];
		$guesser = array();
		for ( $i = 0; $i < Rate_Limiter::LIMIT + 2; $i++ ) {
			// A client may put anything left of the address the proxy adds.
			$guesser[] = $from( "198.51.100.$i, 192.0.2.10", 'cwm_guess' . $i );
		}
		$this->assertSame( array_merge( array_fill( 0, Rate_Limiter::LIMIT, 401 ), array( 429, 429 ) ), $guesser, 'the guesser is counted by the address the proxy saw' );
		$this->assertSame( 401, $from( '192.0.2.11', 'cwm_typo' ), 'another client of the proxy still has its own count' );

		// Not a trusted proxy: the forged header is ignored and the peer (127.0.0.1) is counted.
		Plugin::instance()->limiter()->reset();
		Plugin::instance()->settings()->save_proxies( '10.0.0.1', 'X-Forwarded-For' );
		$forged = array();
		for ( $i = 0; $i < Rate_Limiter::LIMIT + 1; $i++ ) {
			$forged[] = $from( "192.0.2.$i", 'cwm_guess' );
		}
		$this->assertSame( 429, end( $forged ), 'changing the forged address each time gains nothing' );
	}

	/** The key only in a JSON body: never in the address, never from a form a foreign page could post. */
	public function test_auth_takes_the_key_only_from_a_json_body(): void {
		$auth  = '/wp-json' . self::NS . '/auth';
		$key   = rawurlencode( self::key() );
		$cases = array(
			'key in the query'             => array( "$auth?api_key=$key", array(), null, 400, 'adresse' ),
			'key in the query, JSON body'  => array( "$auth?api_key=$key", array( 'Content-Type' => 'application/json' ), '{"api_key":"x"}', 400, 'adresse' ),
			'a form'                       => array( $auth, array( 'Content-Type' => 'application/x-www-form-urlencoded' ), "api_key=$key", 415, 'JSON' ),
			'a multipart form'             => array( $auth, array( 'Content-Type' => 'multipart/form-data; boundary=b' ), "--b\r\nContent-Disposition: form-data; name=\"api_key\"\r\n\r\n" . self::key() . "\r\n--b--\r\n", 415, 'JSON' ),
			'plain text'                   => array( $auth, array( 'Content-Type' => 'text/plain' ), wp_json_encode( array( 'api_key' => self::key() ) ), 415, 'JSON' ),
			'JSON without the key'         => array( $auth, array( 'Content-Type' => 'application/json' ), '{"key":"x"}', 400, 'api_key' ),
		);
		foreach ( $cases as $name => [ $path, $headers, $body, $status, $named ] ) {
			$this->assertRefusal( $status, $this->http( 'POST', $path, $headers, $body ), $named );
			$this->assertStringNotContainsString( self::key(), $this->http( 'POST', $path, $headers, $body )['body'], $name );
		}
		$this->assertSame( array(), $GLOBALS['wpdb']->get_col( 'SELECT bucket FROM ' . Plugin::instance()->schema()->failures() ), 'refused before any key check' );
	}

	private function stats_with( string $key ): array {
		return $this->http( 'GET', '/wp-json' . self::NS . '/stats', array( 'X-Crawlwatch-API-Key' => $key ) );
	}

	private function auth_with( string $key ): array {
		return $this->http( 'POST', '/wp-json' . self::NS . '/auth', array( 'Content-Type' => 'application/json' ), wp_json_encode( array( 'api_key' => $key ) ) );
	}
}
