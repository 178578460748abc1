<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Dns_Client;
use CrawlwatchMonitor\Dns_Verifier;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Recorder;
use CrawlwatchMonitor\Resolver;
use CrawlwatchMonitor\Verification;

/** A resolver that answers from a table and counts the questions; null answers stand for time-outs. */
final class Table_Resolver implements Resolver {
	public int $questions = 0;

	public function __construct( private array $reverse, private array $forward ) {}

	public function reverse( string $address ): ?string {
		++$this->questions;
		return array_key_exists( $address, $this->reverse ) ? $this->reverse[ $address ] : '';
	}

	public function forward( string $host ): ?array {
		++$this->questions;
		return array_key_exists( $host, $this->forward ) ? $this->forward[ $host ] : array();
	}
}

/** The reverse-then-forward DNS check, through an injected resolver (no network), and the client's packets. */
final class DnsTest extends Test_Case {
	private const APPLE = array( 'applebot.apple.com' );

	protected function setUp(): void {
		parent::setUp();
		$this->forget_dns();
	}

	protected function tearDown(): void {
		$this->forget_dns();
		parent::tearDown();
	}

	private function forget_dns(): void {
		global $wpdb;
		$wpdb->query( "DELETE FROM {$wpdb->options} WHERE option_name LIKE '\\_transient\\_%crawlwatch\\_monitor\\_dns\\_%'" );
		wp_cache_flush();
	}

	private static function resolver(): Table_Resolver {
		return new Table_Resolver(
			array(
				'17.58.101.179'   => 'crawl-17-58-101-179.applebot.apple.com',
				'17.58.101.180'   => 'crawl-17-58-101-180.applebot.apple.com',
				'203.0.113.9'     => 'host-9.example.net',
				'198.51.100.4'    => 'crawl-1.applebot.apple.com.evil.example',
				'198.51.100.5'    => 'crawl-17-58-101-179.applebot.apple.com',
				'198.51.100.6'    => null,
				'2a01:b747::1'    => 'crawl.applebot.apple.com',
				'198.51.100.7'    => 'slow.applebot.apple.com',
			),
			array(
				'crawl-17-58-101-179.applebot.apple.com' => array( '17.58.101.179' ),
				'crawl-17-58-101-180.applebot.apple.com' => array( '17.58.101.180' ),
				'crawl.applebot.apple.com'               => array( '17.58.101.181', '2a01:b747:0::1' ),
				'slow.applebot.apple.com'                => null,
			)
		);
	}

	/** Address → verdict; names and addresses as a real resolver would give them. */
	public static function lookups(): array {
		return array(
			'forward-confirmed'                          => array( '17.58.101.179', 'verified' ),
			'forward-confirmed over IPv6'                => array( '2a01:b747::1', 'verified' ),
			// A PTR record is set by whoever owns the address; only the forward lookup proves it.
			'reverse only: the name does not lead back' => array( '198.51.100.5', 'impostor' ),
			'name outside the operator\'s domain'        => array( '203.0.113.9', 'impostor' ),
			'the domain as a prefix of another'          => array( '198.51.100.4', 'impostor' ),
			'reverse lookup timed out'                   => array( '198.51.100.6', 'unverified' ),
			'forward lookup timed out'                   => array( '198.51.100.7', 'unverified' ),
			'no name at all'                             => array( '192.0.2.1', 'unverified' ),
		);
	}

	/** @dataProvider lookups */
	public function test_reverse_then_forward( string $address, string $verdict ): void {
		$this->assertSame( $verdict, ( new Dns_Verifier( self::resolver() ) )->verify( $address, self::APPLE ) );
	}

	public function test_caches_a_day_under_a_keyed_hash_and_stops_at_the_cap(): void {
		global $wpdb;
		$resolver = self::resolver();
		$verifier = new Dns_Verifier( $resolver, 3 );
		$this->assertSame( 'verified', $verifier->verify( '17.58.101.179', self::APPLE ) );
		$this->assertSame( 2, $resolver->questions );
		$this->assertSame( 'verified', $verifier->verify( '17.58.101.179', self::APPLE ) );
		$this->assertSame( 2, $resolver->questions, 'the second visit asks nothing' );
		$stored = $wpdb->get_results( "SELECT option_name, option_value FROM {$wpdb->options} WHERE option_name LIKE '%crawlwatch\\_monitor\\_dns%'", ARRAY_A );
		$this->assertNotEmpty( $stored );
		$this->assertStringNotContainsString( '17.58.101', wp_json_encode( $stored ), 'the address is never stored' );

		$this->assertSame( 'impostor', $verifier->verify( '203.0.113.9', self::APPLE ) );
		$this->assertSame( 'verified', $verifier->verify( '17.58.101.180', self::APPLE ) );
		$asked = $resolver->questions;
		// A flood from changing addresses: past the cap nothing is asked and nothing is decided.
		$this->assertSame( 'unverified', $verifier->verify( '2a01:b747::1', self::APPLE ) );
		$this->assertSame( $asked, $resolver->questions );
		$this->assertSame( 'verified', $verifier->verify( '17.58.101.179', self::APPLE ), 'cached verdicts still count' );
	}

	public function test_dns_checked_bots_go_through_the_verifier(): void {
		$plugin = Plugin::instance();
		$method = $plugin->catalogue()->bot( 'Applebot' )['verify'];
		$this->assertTrue( Verification::needs_dns( $method ) );
		$verification = new Verification( $plugin->crawler_ranges(), new Dns_Verifier( self::resolver() ) );
		$this->assertSame( 'verified', $verification->verdict( $method, '17.58.101.179' ) );
		$this->assertSame( 'impostor', $verification->verdict( $method, '203.0.113.9' ) );
	}

	public function test_reads_answers_and_refuses_what_is_not_one(): void {
		$this->assertSame( '4.3.2.1.in-addr.arpa', Dns_Client::reverse_name( '1.2.3.4' ) );
		$this->assertSame( 'b.a.9.8.7.6.5.0.4.0.0.0.3.0.0.0.2.0.0.0.1.0.0.0.0.0.0.0.1.2.3.4.ip6.arpa', Dns_Client::reverse_name( '4321:0:1:2:3:4:567:89ab' ) );
		$this->assertNull( Dns_Client::reverse_name( 'example.com' ) );

		$ptr_query = Dns_Client::query_packet( 0x1234, '179.101.58.17.in-addr.arpa', Dns_Client::TYPE_PTR );
		$name      = "\x05crawl\x08applebot\x05apple\x03com\0";
		// Answer: the question again, then a PTR whose owner points back at it (compression).
		$ptr_answer = pack( 'nnnnnn', 0x1234, 0x8180, 1, 1, 0, 0 ) . substr( $ptr_query, 12 )
			. "\xc0\x0c" . pack( 'nnNn', 12, 1, 300, strlen( $name ) ) . $name;
		$this->assertSame( array( 'crawl.applebot.apple.com' ), Dns_Client::parse_response( $ptr_answer, 0x1234, Dns_Client::TYPE_PTR ) );
		$this->assertFalse( Dns_Client::parse_response( $ptr_answer, 0x4321, Dns_Client::TYPE_PTR ), 'someone else\'s answer' );
		$this->assertFalse( Dns_Client::parse_response( substr( $ptr_answer, 0, -3 ), 0x1234, Dns_Client::TYPE_PTR ), 'cut short' );

		$a_query  = Dns_Client::query_packet( 7, 'crawl.applebot.apple.com', Dns_Client::TYPE_A );
		$a_answer = pack( 'nnnnnn', 7, 0x8180, 1, 2, 0, 0 ) . substr( $a_query, 12 )
			. "\xc0\x0c" . pack( 'nnNn', 5, 1, 300, 2 ) . "\xc0\x0c" // a CNAME, skipped
			. "\xc0\x0c" . pack( 'nnNn', 1, 1, 300, 4 ) . inet_pton( '17.58.101.181' );
		$this->assertSame( array( '17.58.101.181' ), Dns_Client::parse_response( $a_answer, 7, Dns_Client::TYPE_A ) );

		$this->assertSame( array(), Dns_Client::parse_response( pack( 'nnnnnn', 7, 0x8183, 0, 0, 0, 0 ), 7, Dns_Client::TYPE_A ), 'no such name' );
		$this->assertNull( Dns_Client::parse_response( pack( 'nnnnnn', 7, 0x8182, 0, 0, 0, 0 ), 7, Dns_Client::TYPE_A ), 'server failure' );
		$loop = pack( 'nnnnnn', 7, 0x8180, 0, 1, 0, 0 ) . "\xc0\x0c";
		$this->assertFalse( Dns_Client::parse_response( $loop, 7, Dns_Client::TYPE_A ), 'a name that points at itself' );
	}

	/**
	 * Where the answer can't go before the checks (PHP's own server, mod_php:
	 * no fastcgi_finish_request, as in this test process), the recorder asks
	 * for the quick check: a DNS check gets QUICK_DNS_SECONDS a question, and
	 * a silent server leaves the visit unverified within that budget.
	 */
	public function test_a_crawler_whose_answer_waits_gets_a_short_dns_budget(): void {
		global $wpdb;
		$silent = stream_socket_server( 'udp://127.0.0.1:0', $errno, $errstr, STREAM_SERVER_BIND );
		$this->assertNotFalse( $silent, $errstr );
		$port   = (int) substr( strrchr( stream_socket_get_name( $silent, false ), ':' ), 1 );
		$plugin = Plugin::instance();
		$asked  = array();
		$quick  = new Verification( $plugin->crawler_ranges(), new Dns_Verifier( new Dns_Client( array( '127.0.0.1' ), Plugin::QUICK_DNS_SECONDS, $port ) ) );
		$recorder = new Recorder(
			$plugin->catalogue(),
			$plugin->settings(),
			$plugin->store(),
			wp_timezone(),
			$plugin->client_address(),
			static function ( bool $answered ) use ( &$asked, $quick ) {
				$asked[] = $answered;
				return $quick;
			},
			$plugin->robots(),
			$plugin->robots_tokens()
		);
		$_SERVER['HTTP_USER_AGENT'] = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.1.1 Safari/605.1.15 (Applebot/0.1; +http://www.apple.com/go/applebot)';
		$_SERVER['REMOTE_ADDR']     = '17.58.101.179';
		$start                      = microtime( true );
		$recorder->consider();
		$recorder->write();
		$spent = microtime( true ) - $start;
		fclose( $silent );
		unset( $_SERVER['HTTP_USER_AGENT'], $_SERVER['REMOTE_ADDR'] );
		$this->assertSame( array( false ), $asked, 'the check for an answer still waiting' );
		$this->assertSame( array( 'Applebot', 'unverified' ), array_values( $wpdb->get_row( 'SELECT bot_name, verification FROM ' . $plugin->schema()->visits(), ARRAY_A ) ) );
		// Three questions at most; the bound leaves room for a busy machine.
		$this->assertLessThan( 3, $spent );
		fwrite( STDERR, sprintf( "\n[DnsTest] a silent DNS server delayed a waiting crawler's answer by %.0f ms\n", $spent * 1000 ) );
	}

	public function test_a_silent_server_costs_no_more_than_the_time_limit(): void {
		// A UDP port on loopback that nobody answers from.
		$silent = stream_socket_server( 'udp://127.0.0.1:0', $errno, $errstr, STREAM_SERVER_BIND );
		$this->assertNotFalse( $silent, $errstr );
		$port   = (int) substr( strrchr( stream_socket_get_name( $silent, false ), ':' ), 1 );
		$start  = microtime( true );
		$answer = ( new Dns_Client( array( '127.0.0.1' ), 0.3, $port ) )->reverse( '17.58.101.179' );
		$spent  = microtime( true ) - $start;
		fclose( $silent );
		$this->assertNull( $answer );
		$this->assertLessThan( 5, $spent, 'bounded by the time limit, generously for a busy machine' );
	}
}
