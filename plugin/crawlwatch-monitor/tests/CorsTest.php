<?php
namespace CrawlwatchMonitor\Tests;

/**
 * The headers the dashboard's web view checks. An HTTP client enforces no
 * cross-origin rule, so the tests read the exact headers.
 */
final class CorsTest extends Test_Case {
	private const ORIGIN = 'crawlwatch://localhost';

	public function test_a_preflight_from_the_dashboard_is_allowed_without_credentials(): void {
		foreach ( array( array( '/stats', 'GET', 'x-crawlwatch-api-key' ), array( '/auth', 'POST', 'content-type' ) ) as [ $route, $method, $header ] ) {
			$answer = $this->http(
				'OPTIONS',
				'/wp-json' . self::NS . $route,
				array(
					'Origin'                         => self::ORIGIN,
					'Access-Control-Request-Method'  => $method,
					'Access-Control-Request-Headers' => $header,
				)
			);
			$this->assertSame( 200, $answer['status'] );
			$this->assertSame( self::ORIGIN, $answer['headers']['access-control-allow-origin'] ?? null );
			$this->assertSame( 'X-Crawlwatch-API-Key, Content-Type', $answer['headers']['access-control-allow-headers'] ?? null );
			$this->assertStringContainsString( $method, $answer['headers']['access-control-allow-methods'] ?? '' );
			$this->assertArrayNotHasKey( 'access-control-allow-credentials', $answer['headers'] );
		}
	}

	public function test_answers_and_refusals_are_readable_by_the_dashboard(): void {
		$ok      = $this->http( 'GET', '/wp-json' . self::NS . '/stats', array( 'Origin' => self::ORIGIN, 'X-Crawlwatch-API-Key' => self::key() ) );
		$refused = $this->http( 'GET', '/wp-json' . self::NS . '/stats', array( 'Origin' => self::ORIGIN, 'X-Crawlwatch-API-Key' => 'wrong' ) );
		foreach ( array( 200 => $ok, 401 => $refused ) as $status => $answer ) {
			$this->assertSame( $status, $answer['status'] );
			$this->assertSame( self::ORIGIN, $answer['headers']['access-control-allow-origin'] ?? null );
			$this->assertArrayNotHasKey( 'access-control-allow-credentials', $answer['headers'] );
			$this->assertSame( 'no-store, private', $answer['headers']['cache-control'] ?? null, 'no shared cache keeps keyed figures' );
		}
	}

	public function test_other_origins_and_routes_keep_what_core_gives(): void {
		$foreign = $this->http( 'OPTIONS', '/wp-json' . self::NS . '/stats', array( 'Origin' => 'https://evil.example', 'Access-Control-Request-Method' => 'GET' ) );
		$this->assertSame( 'https://evil.example', $foreign['headers']['access-control-allow-origin'] ?? null );
		$this->assertStringNotContainsStringIgnoringCase( 'X-Crawlwatch-API-Key', $foreign['headers']['access-control-allow-headers'] ?? '' );

		$core = $this->http( 'GET', '/wp-json/wp/v2/posts', array( 'Origin' => self::ORIGIN ) );
		$this->assertSame( '', $core['headers']['access-control-allow-origin'] ?? null, 'core drops the crawlwatch: scheme elsewhere' );
		$this->assertStringNotContainsStringIgnoringCase( 'X-Crawlwatch-API-Key', $core['headers']['access-control-allow-headers'] ?? '' );
	}
}
