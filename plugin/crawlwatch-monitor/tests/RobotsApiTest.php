<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Rate_Limiter;
use CrawlwatchMonitor\Robots_Policy;
use CrawlwatchMonitor\Robots_Tokens;

/**
 * GET /robots and POST /robots/rules over HTTP, as the dashboard calls them,
 * and the visits robots.txt disallowed, counted per bot.
 */
final class RobotsApiTest extends Robots_Test_Case {
	private const RULES = '/wp-json' . self::NS . '/robots/rules';
	private const CCBOT = 'CCBot/2.0 (https://commoncrawl.org/faq/)';

	private function change( string $token, string $action, ?string $key = null, array $headers = array() ): array {
		return $this->http(
			'POST',
			self::RULES,
			array(
				'Content-Type'         => 'application/json',
				'X-Crawlwatch-API-Key' => $key ?? self::key(),
			) + $headers,
			wp_json_encode( array( 'token' => $token, 'action' => $action ) )
		);
	}

	private function served(): string {
		$answer = $this->http( 'GET', '/robots.txt' );
		$this->assertSame( 200, $answer['status'] );
		return $answer['body'];
	}

	public function test_refusals_say_why_and_change_nothing(): void {
		update_option( Robots_Policy::REMOTE_OPTION, 1 );
		$before = $this->served();
		$this->assertRefusal( 401, $this->change( 'GPTBot', 'block', 'cwm_guess' ), 'Clé API invalide' );
		$this->assertRefusal( 400, $this->change( 'NoSuchBot', 'block' ), 'jeton robots.txt' );
		$this->assertRefusal( 400, $this->change( 'GPTBot', 'delete' ), 'block, allow, refuse ou clear' );
		$this->assertRefusal( 400, $this->http( 'POST', self::RULES, array( 'Content-Type' => 'application/json', 'X-Crawlwatch-API-Key' => self::key() ), '{"token":"GPTBot"}' ), 'action' );
		$this->assertRefusal( 404, $this->http( 'GET', self::RULES, array( 'X-Crawlwatch-API-Key' => self::key() ) ) );

		delete_option( Robots_Policy::REMOTE_OPTION );
		$off = $this->change( 'GPTBot', 'block' );
		$this->assertRefusal( 403, $off, 'Autoriser le tableau de bord à modifier les règles robots.txt' );
		$this->assertStringContainsString( 'Réglages → Crawlwatch Monitor', $off['json']['message'] );
		update_option( 'crawlwatch_test_remote_constant', '0' );
		update_option( Robots_Policy::REMOTE_OPTION, 1 );
		$this->assertRefusal( 403, $this->change( 'GPTBot', 'block' ), 'wp-config.php' );
		delete_option( 'crawlwatch_test_remote_constant' );

		$this->write_robots_file( "User-agent: *\nDisallow: /private/\n" );
		$this->assertRefusal( 409, $this->change( 'GPTBot', 'block' ), 'robots.txt est un fichier du site : modifiez-le sur le serveur' );
		$this->assertRefusal( 409, $this->change( 'GPTBot', 'allow' ), 'modifiez-le sur le serveur' );
		$file = $this->change( 'CCBot', 'refuse' );
		$this->assertSame( 200, $file['status'], 'refuse touches no file' );
		$this->assertSame( array( 'file', false ), array( $file['json']['source'], $file['json']['editable'] ) );
		$this->assertSame( 403, $this->http( 'GET', '/', array( 'User-Agent' => self::CCBOT ) )['status'] );
		unlink( $this->robots_file() );

		wp_cache_flush();
		$this->assertSame( array( 'CCBot' => Robots_Policy::REFUSE ), Plugin::instance()->robots_policy()->rules(), 'only the refusal went through' );
		$this->assertSame( array( 'dashboard' ), array_column( Plugin::instance()->robots_policy()->history(), 'source' ) );
		$this->assertStringNotContainsString( 'GPTBot', $before );
	}

	/** Each action as the dashboard sends it, and the robots.txt then served over HTTP. */
	public function test_each_change_from_the_dashboard_reaches_the_served_robots_txt(): void {
		update_option( Robots_Policy::REMOTE_OPTION, 1 );
		$this->other_plugin_writes( "\nUser-agent: *\nDisallow: /brouillons/\n" );
		$steps = array(
			array( 'gptbot', 'block', "User-agent: GPTBot\nDisallow: /\n", 'blocked', 'block' ),
			array( 'GPTBot', 'allow', "User-agent: GPTBot\nAllow: /\n", 'allowed', 'allow' ),
			array( 'GPTBot', 'refuse', "User-agent: GPTBot\nDisallow: /\n", 'blocked', 'refuse' ),
			array( 'GPTBot', 'clear', null, 'partial', null ),
		);
		foreach ( $steps as [ $token, $action, $group, $root, $rule ] ) {
			$answer = $this->change( $token, $action );
			$this->assertSame( 200, $answer['status'], $answer['body'] );
			$served = $this->served();
			$this->assertSame( $served, $answer['json']['content'], "$action: the answer carries the new robots.txt" );
			$this->assertStringContainsString( "User-agent: *\nDisallow: /brouillons/", $served, 'what another plugin wrote stays' );
			if ( null === $group ) {
				$this->assertStringNotContainsString( 'GPTBot', $served );
			} else {
				$this->assertStringContainsString( $group, $served );
			}
			$gptbot = array_column( $answer['json']['bots'], null, 'bot_name' )['GPTBot'];
			$this->assertSame( array( 'GPTBot', $root, $rule ), array( $gptbot['token'], $gptbot['root'], $gptbot['rule'] ), $action );
			$this->assertTrue( $answer['json']['editable'] );
		}
		$this->assertSame( array( 'clear', 'refuse', 'allow', 'block' ), array_column( Plugin::instance()->robots_policy()->history(), 'action' ) );
	}

	/**
	 * Crawler visits note whether the rules served then allowed them; the
	 * disallowed ones are counted per bot, listed with robots=disallowed, and
	 * a refused crawler is answered 403 before any page and still counted.
	 */
	public function test_disallowed_visits_are_counted_per_bot(): void {
		$this->other_plugin_writes( "\nUser-agent: GPTBot\nDisallow: /brouillons/\n" );
		$requests = array(
			array( self::GPTBOT, '/brouillons/idee/', 404 ),
			array( self::GPTBOT, '/brouillons/?utm=2', 404 ),
			array( self::GPTBOT, '/guide-des-robots/', 200 ),
			array( self::GPTBOT, '/robots.txt', 200 ),   // always allowed
			array( self::GOOGLEBOT, '/brouillons/x/', 404 ), // the * group lets it
		);
		foreach ( $requests as [ $agent, $path, $status ] ) {
			$this->assertSame( $status, $this->http( 'GET', $path, array( 'User-Agent' => $agent ) )['status'], $path );
		}
		Plugin::instance()->robots_policy()->change( 'CCBot', Robots_Policy::REFUSE, Robots_Policy::FROM_ADMIN );
		$refused = $this->http( 'GET', '/guide-des-robots/', array( 'User-Agent' => self::CCBOT ) );
		$this->assertSame( array( 403, "403 Forbidden\n" ), array( $refused['status'], $refused['body'] ), 'refused before the page is built' );

		foreach ( array( 'recorded', 'folded' ) as $state ) {
			if ( 'folded' === $state ) {
				$this->roll_up_everything();
			}
			$bots = array_column( $this->keyed( '/robots' )['bots'], null, 'bot_name' );
			$this->assertSame( array( 4, 2 ), array( $bots['GPTBot']['visits'], $bots['GPTBot']['disallowed_visits'] ), $state );
			$this->assertSame( 'partial', $bots['GPTBot']['root'] );
			$this->assertSame( wp_date( 'Y-m-d' ), $bots['GPTBot']['last_seen'] );
			$this->assertSame( array( 1, 0 ), array( $bots['Googlebot']['visits'], $bots['Googlebot']['disallowed_visits'] ), $state );
			$this->assertSame( array( 1, 1, 'blocked', 'refuse' ), array( $bots['CCBot']['visits'], $bots['CCBot']['disallowed_visits'], $bots['CCBot']['root'], $bots['CCBot']['rule'] ), $state );
			foreach ( Robots_Tokens::MAIN as $main ) {
				$this->assertArrayHasKey( $main, $bots, "$state: the main crawlers even without visits" );
			}
			$this->assertSame( array( 0, null ), array( $bots['ClaudeBot']['visits'], $bots['ClaudeBot']['last_seen'] ) );
			$this->assertSame( array( 'OpenAI', 'geo_ai', 'ai_training' ), array( $bots['GPTBot']['operator'], $bots['GPTBot']['category'], $bots['GPTBot']['purpose'] ) );

			$list = $this->keyed( '/visits', array( 'robots' => 'disallowed' ) );
			$this->assertSame( 3, $list['total'], $state );
			$this->assertEqualsCanonicalizing( array( '/brouillons/idee/', '/brouillons/?utm', '/guide-des-robots/' ), array_column( $list['items'], 'url' ) );
			$this->assertSame( 2, $this->keyed( '/visits', array( 'robots' => 'disallowed', 'bot_name' => 'GPTBot' ) )['total'], $state );
		}
	}

	public function test_the_dashboard_may_post_a_rule_from_its_origin(): void {
		$answer = $this->http(
			'OPTIONS',
			self::RULES,
			array(
				'Origin'                         => 'crawlwatch://localhost',
				'Access-Control-Request-Method'  => 'POST',
				'Access-Control-Request-Headers' => 'x-crawlwatch-api-key, content-type',
			)
		);
		$this->assertSame( 200, $answer['status'] );
		$this->assertSame( 'crawlwatch://localhost', $answer['headers']['access-control-allow-origin'] ?? null );
		$this->assertStringContainsString( 'POST', $answer['headers']['access-control-allow-methods'] ?? '' );
		$this->assertArrayNotHasKey( 'access-control-allow-credentials', $answer['headers'] );
	}

	public function test_wrong_keys_on_the_rules_are_limited_like_elsewhere(): void {
		update_option( Robots_Policy::REMOTE_OPTION, 1 );
		$statuses = array();
		for ( $i = 0; $i <= Rate_Limiter::LIMIT; $i++ ) {
			$statuses[] = $this->change( 'GPTBot', 'block', 'cwm_guess' . $i )['status'];
		}
		$this->assertSame( array_merge( array_fill( 0, Rate_Limiter::LIMIT, 401 ), array( 429 ) ), $statuses );
		$this->assertSame( 200, $this->change( 'GPTBot', 'block' )['status'], 'the right key still passes' );
	}
}
