<?php
namespace CrawlwatchMonitor\Tests;

/**
 * Whatever a client sends, the answer is a JSON refusal: never a PHP notice
 * (the base class fails on any line in debug.log), a 500 or an HTML page,
 * and nothing is stored. Sent with a crawler's User-Agent, which the API
 * must not record either.
 */
final class HostileRequestsTest extends Test_Case {
	private const SQL    = "2024-01-01' OR '1'='1";
	private const MARKUP = '<script>alert(1)</script>';

	public static function requests(): array {
		$ns   = '/wp-json/crawlwatch-monitor/v1';
		// PHP's built-in server drops a request whose headers pass about 64 KB
		// (Apache refuses 8 KB itself): the 1 MB header is sent in process below.
		$huge = str_repeat( 'A', 60000 );
		$cases = array(
			'POST to a GET route'        => array( 'POST', "$ns/stats", array(), null, 404 ),
			'DELETE'                     => array( 'DELETE', "$ns/visits", array(), null, 404 ),
			'GET to the POST route'      => array( 'GET', "$ns/auth", array(), null, 404 ),
			'unknown route'              => array( 'GET', "$ns/users", array(), null, 404 ),
			'auth without a body'        => array( 'POST', "$ns/auth", array( 'Content-Type' => 'application/json' ), '', 400 ),
			'auth with broken JSON'      => array( 'POST', "$ns/auth", array( 'Content-Type' => 'application/json' ), '{"api_key":', 400 ),
			'auth with a number'         => array( 'POST', "$ns/auth", array( 'Content-Type' => 'application/json' ), '{"api_key":12345}', 400 ),
			'auth with a list'           => array( 'POST', "$ns/auth", array( 'Content-Type' => 'application/json' ), '{"api_key":["a"]}', 400 ),
			'a 60 KB key'                => array( 'GET', "$ns/stats", array( 'X-Crawlwatch-API-Key' => $huge ), null, 401 ),
			'a 60 KB key to auth'        => array( 'POST', "$ns/auth", array( 'Content-Type' => 'application/json' ), '{"api_key":"' . $huge . '"', 400 ),
		);
		$keyed = array(
			'malformed date'           => array( '/stats', 'start_date=2024-13-01' ),
			'date with time'           => array( '/stats', 'end_date=2024-01-01T00:00:00' ),
			'date as a list'           => array( '/stats', 'start_date[]=2024-01-01' ),
			'reversed range'           => array( '/stats', 'start_date=2024-02-01&end_date=2024-01-01' ),
			'enormous range'           => array( '/stats', 'start_date=1000-01-01&end_date=9999-12-31' ),
			'enormous compare'         => array( '/compare', 'period1_start=1900-01-01&period1_end=2024-01-01' ),
			'reversed compare'         => array( '/compare', 'period2_start=2024-02-01&period2_end=2024-01-01' ),
			'per_page 0'               => array( '/visits', 'per_page=0' ),
			'per_page -1'              => array( '/visits', 'per_page=-1' ),
			'per_page 10^9'            => array( '/visits', 'per_page=1000000000' ),
			'page 0'                   => array( '/visits', 'page=0' ),
			'page 1.5'                 => array( '/visits', 'page=1.5' ),
			'page 10^30'               => array( '/visits', 'page=' . str_repeat( '9', 30 ) ),
			'unknown category'         => array( '/visits', 'bot_category=spam' ),
			'category list'            => array( '/visits', 'bot_category[]=seo' ),
			'a 2000-digit date'        => array( '/stats', 'start_date=' . str_repeat( '9', 2000 ) ),
			'a 2001-character bot'     => array( '/stats', 'bot=' . str_repeat( 'a', 2001 ) ),
			'bot as a list'            => array( '/stats', 'bot[]=GPTBot' ),
		);
		foreach ( array( 'start_date' => '/stats', 'end_date' => '/visits', 'period1_start' => '/compare', 'period1_end' => '/compare', 'period2_start' => '/compare', 'period2_end' => '/compare', 'page' => '/visits', 'per_page' => '/visits', 'bot_category' => '/visits' ) as $param => $route ) {
			$keyed[ "SQL in $param" ]    = array( $route, $param . '=' . rawurlencode( self::SQL ) );
			$keyed[ "markup in $param" ] = array( $route, $param . '=' . rawurlencode( self::MARKUP ) );
		}
		foreach ( $keyed as $name => [ $route, $query ] ) {
			$cases[ $name ] = array( 'GET', "$ns$route?$query", array( 'X-Crawlwatch-API-Key' => '{key}' ), null, 400 );
		}
		foreach ( array( '/stats', '/visits', '/compare', '/database', '/months', '/categories' ) as $route ) {
			$cases[ "SQL as the key of $route" ]    = array( 'GET', "$ns$route", array( 'X-Crawlwatch-API-Key' => "' OR 1=1 -- " ), null, 401 );
			$cases[ "markup as the key of $route" ] = array( 'GET', "$ns$route", array( 'X-Crawlwatch-API-Key' => self::MARKUP ), null, 401 );
		}
		return $cases;
	}

	/** @dataProvider requests */
	public function test_is_refused_with_json( string $method, string $path, array $headers, ?string $body, int $status ): void {
		$headers = array_map( static fn( $v ) => '{key}' === $v ? self::key() : $v, $headers ) + array( 'User-Agent' => self::GOOGLEBOT );
		$answer  = $this->http( $method, $path, $headers, $body );
		$this->assertRefusal( $status, $answer );
		$this->assertStringNotContainsString( '<script>', $answer['body'], 'markup is never echoed unescaped' );
		$this->assertSame( 0, $this->raw_rows(), 'nothing is stored' );
	}

	public function test_a_megabyte_header_is_refused(): void {
		$response = $this->rest( 'GET', self::NS . '/stats', array(), array( 'X-Crawlwatch-API-Key' => str_repeat( 'A', 1024 * 1024 ) ) );
		$this->assertSame( 401, $response->get_status() );
		$this->assertSame( 'Clé API invalide', $response->as_error()->get_error_message() );
	}
}
