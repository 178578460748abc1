<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Schema;

/** People sent by AI assistants, as the site receives them over HTTP. */
final class ReferralRecordingTest extends Test_Case {
	private const CHATGPT = 'https://chatgpt.com/';

	/** @return array<int, array{0: string, 1: string, 2: string, 3: string, 4: int}> day, source, operator, path, count */
	private function referral_rows(): array {
		global $wpdb;
		return array_map(
			static fn( $row ) => array( $row[0], $row[1], $row[2], $row[3], (int) $row[4] ),
			$wpdb->get_results( 'SELECT day, source, operator, path, visits FROM ' . Plugin::instance()->schema()->daily_referrals() . ' ORDER BY day, source, path', ARRAY_N )
		);
	}

	public function test_each_person_sent_is_counted_on_their_day_source_and_landing_path_and_nothing_else(): void {
		$site = $_ENV['CRAWLWATCH_SITE_URL'];
		// 23:30 UTC on 1 March is already 2 March in Paris, the site's zone.
		$late = array( 'X-Crawlwatch-Test-Time' => (string) gmmktime( 23, 30, 0, 3, 1, 2026 ) );
		$requests = array(
			// Sent by assistants.
			array( 'GET', '/guide-des-robots/?utm_source=chatgpt.com&email=jean.dupont%40example.fr', array( 'Referer' => self::CHATGPT ) ),
			array( 'GET', '/guide-des-robots/', array( 'Referer' => 'https://chatgpt.com/c/6f1e2a' ) ),
			array( 'GET', '/a-propos/', array( 'Referer' => 'https://www.perplexity.ai/search?q=robots' ) ),
			array( 'GET', '/a-propos/?utm_source=claude.ai', array() ),
			array( 'GET', '/a-propos/', array( 'Referer' => 'https://claude.ai/' ) + $late ),
			// Not sent by an assistant: a search engine, nobody, the site itself.
			array( 'GET', '/contact/', array( 'Referer' => 'https://www.google.com/' ) ),
			array( 'GET', '/contact/', array() ),
			array( 'GET', '/contact/?utm_source=chatgpt.com', array( 'Referer' => $site . '/guide-des-robots/' ) ),
			// A crawler that claims an assistant's referrer is a crawler's visit.
			array( 'GET', '/contact/', array( 'Referer' => self::CHATGPT, 'User-Agent' => self::GOOGLEBOT ) ),
			array( 'POST', '/contact/', array( 'Referer' => self::CHATGPT ) ),
		);
		foreach ( $requests as [ $method, $path, $headers ] ) {
			$answer = $this->http( $method, $path, $headers + array( 'User-Agent' => self::FIREFOX ) );
			$this->assertLessThan( 500, $answer['status'], $path );
		}
		// A redirect is not a landing: the person counts once, on the page they land on.
		$moved = $this->http( 'GET', '/guide-des-robots', array( 'User-Agent' => self::FIREFOX, 'Referer' => 'https://gemini.google.com/' ) );
		$this->assertSame( 301, $moved['status'] );
		$this->http( 'GET', (string) wp_parse_url( $moved['headers']['location'], PHP_URL_PATH ), array( 'User-Agent' => self::FIREFOX, 'Referer' => 'https://gemini.google.com/' ) );

		$today = wp_date( 'Y-m-d' );
		$this->assertSame(
			array(
				array( '2026-03-02', 'Claude', 'Anthropic', '/a-propos/', 1 ),
				array( $today, 'ChatGPT', 'OpenAI', '/guide-des-robots/', 2 ),
				array( $today, 'Claude', 'Anthropic', '/a-propos/', 1 ),
				array( $today, 'Gemini', 'Google', '/guide-des-robots/', 1 ),
				array( $today, 'Perplexity', 'Perplexity', '/a-propos/', 1 ),
			),
			$this->referral_rows()
		);
		global $wpdb;
		$this->assertSame( array( '/contact/' ), $wpdb->get_col( 'SELECT url FROM ' . Plugin::instance()->schema()->visits() ), 'only the crawler is a visit' );
	}

	public function test_a_person_not_sent_by_an_assistant_costs_no_query_and_one_sent_one_upsert(): void {
		global $wpdb;
		$plugin = Plugin::instance();
		$site   = (string) get_option( 'home' );
		$cases  = array(
			array( '', '', 0 ),
			array( $site . '/a-propos/', '', 0 ),
			array( $site . '/a-propos/', 'chatgpt.com', 0 ),
			array( 'https://www.bing.com/', '', 0 ),
			array( self::CHATGPT, '', 1 ),
			array( '', 'perplexity.ai', 1 ),
		);
		$_SERVER['HTTP_USER_AGENT'] = self::FIREFOX;
		$_SERVER['REQUEST_METHOD']  = 'GET';
		$_SERVER['REQUEST_URI']     = '/guide-des-robots/';
		wp_cache_flush();
		get_option( 'home' ); // autoloaded on a real request
		foreach ( $cases as [ $referrer, $utm, $queries ] ) {
			// As WordPress hands them over: slashed.
			$_SERVER['HTTP_REFERER'] = wp_slash( $referrer );
			$_GET['utm_source']      = wp_slash( $utm );
			$recorder                = $plugin->new_recorder();
			$before                  = $wpdb->num_queries;
			$recorder->on_template_redirect();
			$plugin->referral_recorder()->write();
			$this->assertSame( $queries, $wpdb->num_queries - $before, "$referrer $utm" );
		}
		unset( $_SERVER['HTTP_USER_AGENT'], $_SERVER['HTTP_REFERER'], $_SERVER['REQUEST_METHOD'], $_GET['utm_source'] );
		$_SERVER['REQUEST_URI'] = '/';
		$this->assertSame( 2, array_sum( array_column( $this->referral_rows(), 4 ) ) );
	}

	public function test_a_site_from_before_referrals_gets_their_table_at_its_next_request_and_keeps_its_visits(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		$this->record( 'now', 'GPTBot', 'geo_ai', '/guide-des-robots/' );
		$wpdb->query( "DROP TABLE {$schema->daily_referrals()}" );
		update_option( Schema::VERSION_OPTION, 3 );
		wp_cache_flush();

		$this->http( 'GET', '/guide-des-robots/', array( 'User-Agent' => self::FIREFOX, 'Referer' => self::CHATGPT ) );
		wp_cache_flush();
		$this->assertSame( Schema::VERSION, (int) get_option( Schema::VERSION_OPTION ) );
		$this->assertSame( 1, $this->raw_rows() );
		$this->assertSame( 1, $this->keyed( '/stats' )['total_visits'] );
		$this->assertSame( array( array( wp_date( 'Y-m-d' ), 'ChatGPT', 'OpenAI', '/guide-des-robots/', 1 ) ), $this->referral_rows() );
	}
}
