<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Crawler_Ranges;
use CrawlwatchMonitor\Plugin;

/**
 * The weekly refresh of the published ranges, against a local server that
 * plays the operators (PHP's built-in server on 127.0.0.1): a good copy
 * replaces the one in use, anything else leaves it, and the snapshot is the floor.
 */
final class RangesRefreshTest extends Test_Case {
	private string $root;
	/** @var resource */
	private $server;
	private string $base;

	protected function setUp(): void {
		parent::setUp();
		delete_option( Crawler_Ranges::OPTION );
		$this->root = sys_get_temp_dir() . '/cw-ranges-' . bin2hex( random_bytes( 4 ) );
		mkdir( $this->root );
		$probe = stream_socket_server( 'tcp://127.0.0.1:0' );
		$port  = (int) substr( strrchr( stream_socket_get_name( $probe, false ), ':' ), 1 );
		fclose( $probe );
		$this->server = proc_open( array( PHP_BINARY, '-S', "127.0.0.1:$port", '-t', $this->root ), array( array( 'file', '/dev/null', 'r' ), array( 'file', '/dev/null', 'w' ), array( 'file', '/dev/null', 'w' ) ), $pipes );
		$this->base   = "http://127.0.0.1:$port";
		for ( $try = 0; $try < 100 && ! @fsockopen( '127.0.0.1', $port ); $try++ ) {
			usleep( 50000 );
		}
	}

	protected function tearDown(): void {
		proc_terminate( $this->server );
		proc_close( $this->server );
		array_map( 'unlink', glob( $this->root . '/*' ) );
		rmdir( $this->root );
		remove_all_filters( Crawler_Ranges::SOURCES_FILTER );
		delete_option( Crawler_Ranges::OPTION );
		parent::tearDown();
	}

	private function serve( array $files, array $sources ): array {
		foreach ( $files as $name => $body ) {
			file_put_contents( $this->root . '/' . $name, $body );
		}
		remove_all_filters( Crawler_Ranges::SOURCES_FILTER );
		add_filter( Crawler_Ranges::SOURCES_FILTER, static fn() => $sources );
		$ranges = new Crawler_Ranges( CRAWLWATCH_MONITOR_DIR . '/data/ip-ranges' );
		// WordPress 6.1's bundled Requests library declares classes that PHP 8.2
		// deprecates; this test process would turn that into a failure.
		$level = error_reporting( error_reporting() & ~E_DEPRECATED );
		try {
			$outcome = $ranges->refresh();
		} finally {
			error_reporting( $level );
		}
		wp_cache_flush();
		return array( $outcome, new Crawler_Ranges( CRAWLWATCH_MONITOR_DIR . '/data/ip-ranges' ) );
	}

	public function test_keeps_good_copies_only_and_falls_back_on_the_last_good_one_then_the_snapshot(): void {
		$this->assertNotFalse( wp_next_scheduled( Crawler_Ranges::HOOK ), 'scheduled weekly on activation' );
		$before = new Crawler_Ranges( CRAWLWATCH_MONITOR_DIR . '/data/ip-ranges' );
		$this->assertTrue( $before->contains( 'googlebot', '66.249.66.1' ), 'the snapshot before any refresh' );

		$json = static fn( array $cidrs ) => wp_json_encode( array( 'creationTime' => '2026-12-01T00:00:00', 'prefixes' => array_map( static fn( $c ) => array( str_contains( $c, ':' ) ? 'ipv6Prefix' : 'ipv4Prefix' => $c ), $cidrs ) ) );
		[ $outcome, $ranges ] = $this->serve(
			array(
				'googlebot.json'  => $json( array( '198.51.100.0/24', '2001:db8:1::/48' ) ),
				'bing.json'       => '{"prefixes": [{"ipv4Prefix": "not a range"}]}',
				'gptbot.json'     => $json( array( '192.0.2.0/28' ) ),
				'cidr.txt'        => "192.0.2.64/26\n2001:db8:2::/48\n",
				'huge.json'       => str_repeat( ' ', 1048577 ) . '{"prefixes": []}',
				'empty.json'      => '{"prefixes": []}',
			),
			array(
				'googlebot'     => array( $this->base . '/googlebot.json' ),
				'bing'          => array( $this->base . '/bing.json' ),
				'openai'        => array( $this->base . '/gptbot.json', $this->base . '/missing.json' ),
				'telegram'      => array( $this->base . '/cidr.txt' ),
				'perplexity'    => array( $this->base . '/huge.json' ),
				'duckduckbot'   => array( 'http://ranges.example.invalid/duckduckbot.json' ),
				'duckassistbot' => array( $this->base . '/empty.json' ),
			)
		);
		$this->assertSame(
			array(
				'googlebot'     => 'updated',
				'bing'          => 'unexpected shape',
				'openai'        => 'status 404',
				'telegram'      => 'updated',
				'perplexity'    => 'too large',
				'duckduckbot'   => 'not https',
				'duckassistbot' => 'no ranges',
			),
			$outcome
		);
		// The operator's list is complete: the new copy replaces the old one.
		$this->assertTrue( $ranges->contains( 'googlebot', '198.51.100.7' ) );
		$this->assertTrue( $ranges->contains( 'googlebot', '2001:db8:1::5' ) );
		$this->assertFalse( $ranges->contains( 'googlebot', '66.249.66.1' ) );
		$this->assertTrue( $ranges->contains( 'telegram', '2001:db8:2::1' ) );
		// Refused copies leave the snapshot in use, a half-answered set too.
		$this->assertTrue( $ranges->contains( 'bing', '207.46.13.5' ) );
		$this->assertTrue( $ranges->contains( 'openai', '4.151.71.180' ) );
		$this->assertFalse( $ranges->contains( 'openai', '192.0.2.1' ) );
		$this->assertTrue( $ranges->contains( 'perplexity', '3.211.124.183' ) );

		// A week later Google's file is broken: the last good copy stays.
		[ $outcome, $ranges ] = $this->serve( array( 'googlebot.json' => '<html>maintenance</html>' ), array( 'googlebot' => array( $this->base . '/googlebot.json' ) ) );
		$this->assertSame( array( 'googlebot' => 'unexpected shape' ), $outcome );
		$this->assertTrue( $ranges->contains( 'googlebot', '198.51.100.7' ) );

		// A stored copy older than the shipped snapshot gives way to the snapshot.
		update_option( Crawler_Ranges::OPTION, array( 'googlebot' => array( 'fetched' => Crawler_Ranges::SNAPSHOT_TIME - 86400, 'cidrs' => array( '198.51.100.0/24' ) ) ) );
		$ranges = new Crawler_Ranges( CRAWLWATCH_MONITOR_DIR . '/data/ip-ranges' );
		$this->assertTrue( $ranges->contains( 'googlebot', '66.249.66.1' ) );
		$this->assertFalse( $ranges->contains( 'googlebot', '198.51.100.7' ) );
	}
}
