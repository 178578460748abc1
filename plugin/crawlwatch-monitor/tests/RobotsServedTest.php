<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Robots_Policy;
use CrawlwatchMonitor\Robots_Source;
use CrawlwatchMonitor\Robots_Txt;

/**
 * The robots.txt the test site serves over HTTP as the owner's rules change,
 * and a refused crawler turned away: what crawlers see, read back with the
 * plugin's own reader.
 */
final class RobotsServedTest extends Robots_Test_Case {
	private const THEME_MARK = '<article>';

	public function test_the_served_robots_txt_follows_each_rule_and_clear_restores_it(): void {
		$policy   = Plugin::instance()->robots_policy();
		$original = $this->served();
		$this->assertStringStartsWith( "User-agent: *\nDisallow: /wp-admin/\n", $original );
		$this->assertStringContainsString( "\nSitemap: ", $original );
		$this->assertSame( Robots_Txt::PARTIAL, Robots_Txt::parse( $original )->root( 'GPTBot' ) );

		// Another plugin disallows everything to every crawler; each step is
		// read back as crawlers read it: [action, GPTBot's root, Googlebot's root].
		$this->other_plugin_writes( "\nUser-agent: *\nDisallow: /\n" );
		$steps = array(
			array( Robots_Policy::BLOCK, Robots_Txt::BLOCKED, Robots_Txt::BLOCKED ),
			array( Robots_Policy::ALLOW, Robots_Txt::ALLOWED, Robots_Txt::BLOCKED ),
			array( Robots_Policy::REFUSE, Robots_Txt::BLOCKED, Robots_Txt::BLOCKED ),
		);
		$other = $this->served();
		foreach ( $steps as [ $action, $gptbot, $googlebot ] ) {
			$this->assertTrue( $policy->change( 'GPTBot', $action, Robots_Policy::FROM_DASHBOARD ) );
			$served = $this->served();
			$rules  = Robots_Txt::parse( $served );
			$this->assertSame( $gptbot, $rules->root( 'GPTBot' ), $action );
			$this->assertSame( $googlebot, $rules->root( array( 'Googlebot' ) ), $action );
			$this->assertStringStartsWith( "# Crawlwatch Monitor\nUser-agent: GPTBot\n" . ( Robots_Policy::ALLOW === $action ? 'Allow' : 'Disallow' ) . ": /\n\nUser-agent: *\n", $served );
			$this->assertStringEndsWith( substr( $other, strlen( "User-agent: *\n" ) ), $served, 'the rest as WordPress and the other plugin wrote it' );
			wp_cache_flush();
			$this->assertSame( $served, Robots_Source::virtual(), 'the plugin reads what crawlers get' );
		}

		$this->assertTrue( $policy->change( 'GPTBot', Robots_Policy::CLEAR, Robots_Policy::FROM_DASHBOARD ) );
		$this->assertSame( $other, $this->served() );
		$this->other_plugin_writes( '' );
		$this->assertSame( $original, $this->served() );
	}

	public function test_discouraging_search_engines_reaches_the_reading_as_it_reaches_core(): void {
		update_option( 'blog_public', '0' );
		$served = $this->served();
		$this->assertStringNotContainsString( 'Sitemap:', $served, 'core leaves out its sitemap' );
		wp_cache_flush();
		$this->assertSame( $served, Plugin::instance()->robots()->current()['content'] );
	}

	public function test_a_refused_crawler_gets_a_403_before_the_page_is_built_and_is_still_recorded(): void {
		Plugin::instance()->robots_policy()->change( 'GPTBot', Robots_Policy::REFUSE, Robots_Policy::FROM_DASHBOARD );
		// [User-Agent, path, status]
		$requests = array(
			array( self::GPTBOT, '/guide-des-robots/', 403 ),
			array( self::GPTBOT, '/page-disparue/', 403 ), // refused before the query finds nothing
			array( self::GPTBOT, '/feed/', 403 ),
			array( self::GPTBOT, '/wp-json/wp/v2/posts', 403 ),
			array( self::GPTBOT, '/robots.txt', 200 ), // a 4xx there would let it fetch everything
			array( self::GOOGLEBOT, '/guide-des-robots/', 200 ),
			array( self::FIREFOX, '/guide-des-robots/', 200 ),
		);
		foreach ( $requests as [ $agent, $path, $status ] ) {
			$answer = $this->http( 'GET', $path, array( 'User-Agent' => $agent ) );
			$this->assertSame( $status, $answer['status'], "$path for $agent" );
			if ( 403 === $status ) {
				$this->assertSame( "403 Forbidden\n", $answer['body'] );
				$this->assertStringStartsWith( 'text/plain', $answer['headers']['content-type'] ?? '' );
			} elseif ( '/guide-des-robots/' === $path ) {
				$this->assertStringContainsString( self::THEME_MARK, $answer['body'] );
			}
		}
		global $wpdb;
		$rows = $wpdb->get_results( 'SELECT bot_name, url, status FROM ' . Plugin::instance()->schema()->visits() . ' ORDER BY id', ARRAY_A );
		$this->assertSame(
			array(
				array( 'bot_name' => 'GPTBot', 'url' => '/guide-des-robots/', 'status' => '403' ),
				array( 'bot_name' => 'GPTBot', 'url' => '/page-disparue/', 'status' => '403' ),
				array( 'bot_name' => 'GPTBot', 'url' => '/feed/', 'status' => '403' ),
				array( 'bot_name' => 'GPTBot', 'url' => '/wp-json/wp/v2/posts', 'status' => '403' ),
				array( 'bot_name' => 'GPTBot', 'url' => '/robots.txt', 'status' => '200' ),
				array( 'bot_name' => 'Googlebot', 'url' => '/guide-des-robots/', 'status' => '200' ),
			),
			$rows
		);

		Plugin::instance()->robots_policy()->change( 'GPTBot', Robots_Policy::CLEAR, Robots_Policy::FROM_ADMIN );
		$this->assertSame( 200, $this->http( 'GET', '/guide-des-robots/', array( 'User-Agent' => self::GPTBOT ) )['status'] );
	}

	public function test_a_robots_txt_file_is_served_as_it_is_and_refuse_still_works(): void {
		$file = "User-agent: *\nDisallow: /private/\n";
		$this->write_robots_file( $file );
		$policy = Plugin::instance()->robots_policy();
		$this->assertSame( 409, $policy->change( 'GPTBot', Robots_Policy::BLOCK, Robots_Policy::FROM_DASHBOARD )->get_error_data()['status'] );
		$this->assertTrue( $policy->change( 'GPTBot', Robots_Policy::REFUSE, Robots_Policy::FROM_DASHBOARD ) );
		$this->assertSame( $file, $this->served( self::GPTBOT ) );
		$this->assertSame( array( 'source' => 'file', 'content' => $file ), array_slice( Plugin::instance()->robots()->current(), 0, 2 ) );
		$this->assertSame( 403, $this->http( 'GET', '/guide-des-robots/', array( 'User-Agent' => self::GPTBOT ) )['status'] );
	}

	private function served( string $agent = self::FIREFOX ): string {
		$answer = $this->http( 'GET', '/robots.txt', array( 'User-Agent' => $agent ) );
		$this->assertSame( 200, $answer['status'] );
		$this->assertStringStartsWith( 'text/plain', $answer['headers']['content-type'] ?? '' );
		return $answer['body'];
	}
}
