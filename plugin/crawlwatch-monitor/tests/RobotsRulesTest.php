<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Robots_Policy;
use CrawlwatchMonitor\Robots_Source;
use CrawlwatchMonitor\Robots_Txt;
use CrawlwatchMonitor\Robots_Writer;

/**
 * The plugin's own robots.txt rules: where their groups go, what they mean
 * beside the site's own groups, how changes are checked and kept, and the
 * reading of the robots.txt the site serves.
 */
final class RobotsRulesTest extends Robots_Test_Case {
	private const PROBES = array( 'otherbot', 'quxbot', 'foobot', 'Googlebot' );
	private const PATHS  = array( '/', '/x', '/private/a', '/wp-admin/' );

	public static function sites(): array {
		return array(
			'WordPress’s own, with its sitemap'  => array( "User-agent: *\nDisallow: /wp-admin/\nAllow: /wp-admin/admin-ajax.php\n\nSitemap: http://127.0.0.1/wp-sitemap.xml\n" ),
			'a last group without rules'         => array( "User-agent: *\nDisallow: /private/\n\nUser-agent: quxbot\n" ),
			'rules before any user-agent line'   => array( "Disallow: /private/\n\nUser-agent: *\nDisallow: /x\n" ),
			'a commented user-agent line first'  => array( "# User-agent: foobot\nDisallow: /x\nUser-agent: foobot\nDisallow: /private/\n" ),
			'no user-agent line, no line end'    => array( "# nothing for crawlers\nSitemap: http://127.0.0.1/s.xml" ),
			'nothing'                            => array( '' ),
			'CRLF and a byte-order mark'         => array( "\xEF\xBB\xBFUser-agent: *\r\nDisallow: /x\r\n\r\nUser-agent: quxbot\r\n" ),
		);
	}

	/** @dataProvider sites */
	public function test_our_groups_change_nothing_the_site_said_to_other_crawlers( string $site ): void {
		$rules  = array( 'GPTBot' => Robots_Policy::BLOCK, 'CCBot' => Robots_Policy::REFUSE, 'Google-Extended' => Robots_Policy::ALLOW );
		$served = Robots_Writer::insert( $site, $rules );
		$lines  = static fn( string $text ) => array_values( array_filter( preg_split( '/\r\n|\r|\n/', str_replace( "\xEF\xBB\xBF", '', $text ) ), 'strlen' ) );
		$this->assertSame( $lines( $site ), $lines( str_replace( Robots_Writer::groups( $rules ), '', $served ) ), 'what the site wrote is all there, in order' );
		$before = Robots_Txt::parse( $site );
		$after  = Robots_Txt::parse( $served );
		foreach ( self::PROBES as $token ) {
			foreach ( self::PATHS as $path ) {
				$this->assertSame( $before->allows( $token, $path ), $after->allows( $token, $path ), "$token $path" );
			}
		}
		$this->assertSame( Robots_Txt::BLOCKED, $after->root( 'GPTBot' ) );
		$this->assertSame( Robots_Txt::BLOCKED, $after->root( 'ccbot' ) );
		$this->assertSame( Robots_Txt::ALLOWED, $after->root( 'Google-Extended' ) );
	}

	/**
	 * A site's own group for the same token merges with ours: the longest rule
	 * decides and Allow wins a tie. Our "Disallow: /" therefore cannot beat the
	 * site's "Allow: /" for that crawler short of removing the site's line,
	 * which we never do (refuse still turns it away); our "Allow: /" beats a
	 * site's "Disallow: /" but not its longer disallows.
	 */
	public static function beside_the_sites_own_group(): array {
		return array(
			'block beside a site’s disallow'   => array( "User-agent: GPTBot\nDisallow: /private/\n", Robots_Policy::BLOCK, Robots_Txt::BLOCKED ),
			'block beside a site’s Allow: /'   => array( "User-agent: GPTBot\nAllow: /\n", Robots_Policy::BLOCK, Robots_Txt::ALLOWED ),
			'block beside a longer allow'      => array( "User-agent: gptbot\nAllow: /public/\n", Robots_Policy::BLOCK, Robots_Txt::BLOCKED ),
			'block where * disallows nothing'  => array( "User-agent: *\nDisallow:\n", Robots_Policy::BLOCK, Robots_Txt::BLOCKED ),
			'allow where * disallows all'      => array( "User-agent: *\nDisallow: /\n", Robots_Policy::ALLOW, Robots_Txt::ALLOWED ),
			'allow beside a site’s Disallow: /' => array( "User-agent: GPTBot\nDisallow: /\n", Robots_Policy::ALLOW, Robots_Txt::ALLOWED ),
			'allow beside a longer disallow'   => array( "User-agent: GPTBot\nDisallow: /private/\n", Robots_Policy::ALLOW, Robots_Txt::PARTIAL ),
		);
	}

	/** @dataProvider beside_the_sites_own_group */
	public function test_what_our_rule_means_beside_the_sites_own_group( string $site, string $action, string $root ): void {
		$this->assertSame( $root, Robots_Txt::parse( Robots_Writer::insert( $site, array( 'GPTBot' => $action ) ) )->root( 'GPTBot' ) );
	}

	public function test_writes_no_line_from_a_tampered_option(): void {
		$this->assertSame( '', Robots_Writer::groups( array( "GPTBot\nDisallow: /" => 'block', 'CCBot' => 'delete', 'Mozilla/5.0' => 'block', 7 => 'allow' ) ) );
	}

	public function test_checks_each_change_and_keeps_a_short_history(): void {
		$policy  = Plugin::instance()->robots_policy();
		$refused = array(
			array( 'NoSuchBot', 'block', 400, Robots_Policy::UNKNOWN_TOKEN ),
			array( "GPTBot\nUser-agent: *", 'block', 400, Robots_Policy::UNKNOWN_TOKEN ),
			array( 'GPTBot', 'delete', 400, Robots_Policy::UNKNOWN_ACTION ),
			array( 'GPTBot', 'BLOCK', 400, Robots_Policy::UNKNOWN_ACTION ),
		);
		foreach ( $refused as [ $token, $action, $status, $message ] ) {
			$error = $policy->change( $token, $action, Robots_Policy::FROM_DASHBOARD );
			$this->assertWPError( $error, $status, $message );
		}
		$this->assertTrue( $policy->change( 'gptbot', 'block', Robots_Policy::FROM_DASHBOARD ) );
		$this->assertTrue( $policy->change( 'GPTBot', 'block', Robots_Policy::FROM_ADMIN ), 'the same rule again' );
		$this->assertTrue( $policy->change( 'GPTBot', 'refuse', Robots_Policy::FROM_ADMIN ) );
		$this->assertTrue( $policy->change( 'CCBot', 'clear', Robots_Policy::FROM_ADMIN ), 'clearing no rule' );
		$this->assertSame( array( 'GPTBot' => 'refuse' ), $policy->rules(), 'kept under the documented token' );
		$this->assertSame( 'refuse', $policy->rule( 'GPTBOT' ) );
		$history = array_map( static fn( $e ) => array( $e['token'], $e['action'], $e['previous'], $e['source'] ), $policy->history() );
		$this->assertSame(
			array( array( 'GPTBot', 'refuse', 'block', 'admin' ), array( 'GPTBot', 'block', null, 'dashboard' ) ),
			$history,
			'changes only, the latest first'
		);
		$this->assertEqualsWithDelta( time(), $policy->history()[0]['time'], 60 );

		for ( $i = 0; $i < Robots_Policy::HISTORY_SIZE + 5; $i++ ) {
			$policy->change( 'CCBot', 0 === $i % 2 ? 'block' : 'clear', Robots_Policy::FROM_ADMIN );
		}
		$this->assertCount( Robots_Policy::HISTORY_SIZE, $policy->history() );
		$this->assertSame( 'block', $policy->history()[0]['action'] );
	}

	public function test_a_robots_txt_file_takes_no_group_but_refuse_still_works(): void {
		$policy = Plugin::instance()->robots_policy();
		$this->write_robots_file( "User-agent: *\nDisallow: /private/\n" );
		foreach ( array( 'block', 'allow' ) as $action ) {
			$this->assertWPError( $policy->change( 'GPTBot', $action, Robots_Policy::FROM_DASHBOARD ), 409, Robots_Policy::FILE_REFUSAL );
		}
		$this->assertSame( array(), $policy->rules() );
		$this->assertTrue( $policy->change( 'GPTBot', 'refuse', Robots_Policy::FROM_DASHBOARD ) );
		$this->assertTrue( $policy->change( 'GPTBot', 'clear', Robots_Policy::FROM_DASHBOARD ) );
	}

	public function test_a_crawler_is_refused_by_the_first_of_its_tokens_that_has_a_rule(): void {
		$plugin = Plugin::instance();
		$policy = $plugin->robots_policy();
		$guard  = new \CrawlwatchMonitor\Robots_Guard( $policy, $plugin->catalogue(), $plugin->robots_tokens(), $plugin->recorder() );
		$image  = 'Googlebot-Image/1.0';
		$this->assertFalse( $guard->refuses_agent( self::GOOGLEBOT ) );
		$policy->change( 'Googlebot', 'refuse', Robots_Policy::FROM_ADMIN );
		$this->assertTrue( $guard->refuses_agent( self::GOOGLEBOT ) );
		$this->assertTrue( $guard->refuses_agent( $image ), 'Googlebot-Image obeys Googlebot’s rules' );
		$policy->change( 'Googlebot-Image', 'block', Robots_Policy::FROM_ADMIN );
		$this->assertFalse( $guard->refuses_agent( $image ), 'unless it has its own' );
		$this->assertFalse( $guard->refuses_agent( self::GPTBOT ) );

		global $wpdb;
		$before = $wpdb->num_queries;
		$this->assertFalse( $guard->refuses_agent( self::FIREFOX ) );
		$this->assertSame( $before, $wpdb->num_queries, 'a person costs no query' );

		// A site that had the plugin before these rules: stored at the first request.
		delete_option( Robots_Policy::RULES_OPTION );
		$this->assertFalse( $guard->refuses_agent( self::GOOGLEBOT ) );
		wp_cache_flush();
		wp_load_alloptions(); // as every request starts
		$before = $wpdb->num_queries;
		$this->assertFalse( $guard->refuses_agent( self::FIREFOX ) );
		$this->assertSame( $before, $wpdb->num_queries, 'and no query after that' );
	}

	public function test_the_dashboard_may_change_rules_only_when_the_owner_allows_it(): void {
		$policy = Plugin::instance()->robots_policy();
		$this->assertFalse( $policy->remote_allowed(), 'off by default' );
		$this->assertWPError( $policy->remote_refusal(), 403, 'activez « Autoriser le tableau de bord à modifier les règles robots.txt » dans Réglages → Crawlwatch Monitor' );
		$policy->set_remote( true );
		wp_cache_flush();
		$this->assertTrue( $policy->remote_allowed() );
		$this->assertNull( $policy->remote_refusal() );
	}

	public function test_reads_the_served_robots_txt_once_per_content(): void {
		$source  = new Robots_Source();
		$first   = $source->current();
		$changes = array();
		$listen  = static function ( $hash, $previous ) use ( &$changes ) {
			$changes[] = array( $hash, $previous );
		};
		add_action( Robots_Source::CHANGED_EVENT, $listen, 10, 2 );
		try {
			$this->assertSame( Robots_Source::VIRTUAL, $first['source'] );
			$this->assertSame( Robots_Txt::PARTIAL, $first['rules']->root( 'GPTBot' ) );
			$again = ( new Robots_Source() )->current();
			$this->assertSame( $first['since'], $again['since'], 'the same content is no change' );

			$this->other_plugin_writes( "\nUser-agent: GPTBot\nDisallow: /\n" );
			$changed = $source->current();
			$this->assertSame( Robots_Txt::BLOCKED, $changed['rules']->root( 'GPTBot' ) );
			$this->assertCount( 1, $changes, 'noticed once' );
			$this->assertSame( hash( 'sha256', $changed['content'] ), $changes[0][0] );
			$this->assertSame( hash( 'sha256', $first['content'] ), $changes[0][1] );
			$this->assertTrue( $source->allows( array( 'OAI-SearchBot' ), '/guide/' ) );
			$this->assertFalse( $source->allows( array( 'GPTBot' ), '/guide/' ) );

			$this->write_robots_file( "User-agent: *\nDisallow: /\n" );
			$file = $source->current();
			$this->assertSame( Robots_Source::FILE, $file['source'] );
			$this->assertSame( "User-agent: *\nDisallow: /\n", $file['content'] );
			$this->assertCount( 2, $changes );
		} finally {
			remove_action( Robots_Source::CHANGED_EVENT, $listen, 10 );
		}
	}

	private function assertWPError( $error, int $status, string $message_part ): void {
		$this->assertInstanceOf( \WP_Error::class, $error );
		$this->assertSame( $status, $error->get_error_data()['status'] ?? null );
		$this->assertStringContainsString( $message_part, $error->get_error_message() );
	}
}
