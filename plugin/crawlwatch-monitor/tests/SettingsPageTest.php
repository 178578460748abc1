<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Auth;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Robots_Policy;
use CrawlwatchMonitor\Settings;

/** The settings page as an administrator uses it, over HTTP, in French. */
final class SettingsPageTest extends Robots_Test_Case {
	private const PAGE = '/wp-admin/options-general.php?page=crawlwatch-monitor';

	private string $jar;
	private string $hash;

	protected function setUp(): void {
		parent::setUp();
		$this->hash = (string) get_option( Auth::HASH_OPTION );
		$this->jar  = (string) tempnam( sys_get_temp_dir(), 'cw-cookies' );
		$login      = $this->browse( 'POST', '/wp-login.php', http_build_query( array( 'log' => $_ENV['CRAWLWATCH_ADMIN_USER'], 'pwd' => $_ENV['CRAWLWATCH_ADMIN_PASSWORD'] ) ) );
		$this->assertSame( 302, $login['status'], 'logged in' );
	}

	protected function tearDown(): void {
		@unlink( $this->jar );
		wp_cache_flush();
		update_option( Auth::HASH_OPTION, $this->hash );
		delete_option( Auth::PENDING_OPTION );
		Plugin::instance()->settings()->save( Settings::DEFAULT_RETENTION, '' );
		Plugin::instance()->settings()->save_proxies( '', '' );
		parent::tearDown();
	}

	public function test_shows_a_new_key_once_and_regenerates_it_only_with_a_nonce(): void {
		$key   = Plugin::instance()->auth()->regenerate_key();
		$first = $this->browse( 'GET', self::PAGE );
		$this->assertSame( 200, $first['status'] );
		$this->assertStringContainsString( 'Générer une nouvelle clé', $first['body'], 'the page speaks French on a French site' );
		$this->assertStringContainsString( 'value="' . $key . '"', $first['body'] );
		$again = $this->browse( 'GET', self::PAGE );
		$this->assertStringNotContainsString( $key, $again['body'], 'shown once only' );
		wp_cache_flush();
		$this->assertFalse( get_option( Auth::PENDING_OPTION ), 'not kept in clear once shown' );

		$forged = $this->browse( 'POST', self::PAGE, 'crawlwatch_action=regenerate' );
		$this->assertSame( 403, $forged['status'], 'no nonce, no new key' );
		$this->assertTrue( Plugin::instance()->auth()->check( $key ) );

		$nonce = $this->nonce( $again['body'], 'regenerate' );
		$done  = $this->browse( 'POST', self::PAGE, http_build_query( array( 'crawlwatch_action' => 'regenerate', '_wpnonce' => $nonce ) ) );
		$this->assertSame( 302, $done['status'] );
		wp_cache_flush();
		$this->assertFalse( Plugin::instance()->auth()->check( $key ), 'the old key stops working at once' );
		$this->assertMatchesRegularExpression( '/value="(cwm_[0-9a-f]{48})"/', $this->browse( 'GET', self::PAGE )['body'] );
	}

	public function test_saves_the_recording_settings_escaped_and_cleaned(): void {
		$page  = $this->browse( 'GET', self::PAGE );
		$nonce = $this->nonce( $page['body'], 'save' );
		$saved = $this->browse(
			'POST',
			self::PAGE,
			http_build_query(
				array(
					'crawlwatch_action' => 'save',
					'_wpnonce'          => $nonce,
					'retention_days'    => '365',
					'ignored_paths'     => "/wp-content/uploads/\n\"><script>alert(1)</script>\nno-slash\n/a\"b",
					'trusted_proxies'   => "10.0.0.1\n2001:db8::/32, <b>x</b>",
					'client_ip_header'  => 'X-Forwarded-For"><script>',
				)
			)
		);
		$this->assertSame( 302, $saved['status'] );
		wp_cache_flush();
		$settings = Plugin::instance()->settings();
		$this->assertSame( 365, $settings->retention_days() );
		$this->assertSame( array( '/wp-content/uploads/', '/a"b' ), $settings->ignored_paths() );
		$this->assertSame( array( '10.0.0.1', '2001:db8::/32' ), $settings->trusted_proxies() );
		$this->assertSame( '', $settings->client_ip_header(), 'not a header name' );
		$shown = $this->browse( 'GET', self::PAGE )['body'];
		$this->assertStringContainsString( 'Proxys de confiance', $shown );
		$this->assertStringContainsString( "10.0.0.1\n2001:db8::/32</textarea>", $shown );
		$this->assertStringContainsString( '/a&quot;b', $shown );
		$this->assertStringNotContainsString( '<script>alert', $shown );
	}

	public function test_the_owner_changes_and_undoes_robots_rules_and_sees_where_each_came_from(): void {
		$policy = Plugin::instance()->robots_policy();
		$page   = $this->browse( 'GET', self::PAGE )['body'];
		$this->assertStringContainsString( 'Règles robots.txt', $page );
		$this->assertStringContainsString( 'Partiel', $this->row( $page, 'GPTBot' ), 'WordPress’s own robots.txt keeps crawlers out of /wp-admin/' );
		$nonce = $this->nonce( $page, 'robots_change' );

		$this->assertSame( 403, $this->change_rule( 'GPTBot:block', '' )['status'], 'no nonce, no change' );
		$this->assertSame( 302, $this->change_rule( 'GPTBot:block', $nonce )['status'] );
		wp_cache_flush();
		$this->assertSame( 'block', $policy->rule( 'GPTBot' ) );
		$policy->change( 'GPTBot', Robots_Policy::REFUSE, Robots_Policy::FROM_DASHBOARD );

		$page = $this->browse( 'GET', self::PAGE . '&crawlwatch_done=robots_changed' )['body'];
		$this->assertStringContainsString( 'Règle robots.txt modifiée.', $page );
		$row = $this->row( $page, 'GPTBot' );
		$this->assertStringContainsString( 'Bloqué', $row, 'its robots.txt status' );
		$this->assertStringContainsString( 'Refusé (403)', $row, 'our rule' );
		$this->assertMatchesRegularExpression( '/value="GPTBot:refuse"\s+disabled/', $row, 'the rule in force cannot be set again' );
		$history = substr( $page, (int) strpos( $page, 'Dernières modifications' ) );
		$this->assertMatchesRegularExpression( '/Refusé \(403\).*?tableau de bord.*?value="GPTBot:block">Annuler.*?Bloqué.*?administration/s', $history, 'the latest first, only it undoable' );
		$this->assertSame( 1, substr_count( $history, '>Annuler<' ) );

		$this->assertSame( 302, $this->change_rule( 'GPTBot:block', $nonce )['status'], 'undo' );
		$this->assertSame( 302, $this->change_rule( '<script>alert(1)</script>:block', $nonce )['status'] );
		wp_cache_flush();
		$this->assertSame( array( 'GPTBot' => 'block' ), $policy->rules() );
		$this->assertCount( 3, $policy->history() );
		$this->assertStringNotContainsString( '<script>alert', $this->browse( 'GET', self::PAGE . '&crawlwatch_done=robots_refused' )['body'] );

		// A robots.txt file takes no group: block and allow are offered no more.
		$this->write_robots_file( "User-agent: *\nDisallow:\n" );
		$page = $this->browse( 'GET', self::PAGE )['body'];
		$this->assertStringContainsString( 'Ce site sert un fichier robots.txt depuis son dossier racine.', $page );
		$this->assertMatchesRegularExpression( '/value="CCBot:allow"\s+disabled/', $this->row( $page, 'CCBot' ) );
		$this->assertDoesNotMatchRegularExpression( '/value="CCBot:refuse"\s+disabled/', $this->row( $page, 'CCBot' ) );
		$this->assertStringContainsString( 'Pas pleinement en vigueur', $this->row( $page, 'GPTBot' ), 'GPTBot’s block no longer reaches crawlers' );
		$this->change_rule( 'CCBot:block', $nonce );
		wp_cache_flush();
		$this->assertNull( $policy->rule( 'CCBot' ) );
	}

	public function test_the_dashboard_switch_saves_with_a_nonce_and_yields_to_the_configuration(): void {
		$policy = Plugin::instance()->robots_policy();
		$page   = $this->browse( 'GET', self::PAGE )['body'];
		$this->assertStringContainsString( 'Autoriser le tableau de bord à modifier les règles robots.txt', $page );
		$nonce = $this->nonce( $page, 'robots_remote' );
		$save  = fn( array $form ) => $this->browse( 'POST', self::PAGE, http_build_query( $form + array( 'crawlwatch_action' => 'robots_remote', '_wpnonce' => $nonce ) ) );

		$this->assertSame( 302, $save( array( 'remote_rules' => '1' ) )['status'] );
		wp_cache_flush();
		$this->assertTrue( $policy->remote_allowed() );
		$this->assertMatchesRegularExpression( '/name="remote_rules" value="1"\s+checked/', $this->browse( 'GET', self::PAGE )['body'] );
		$save( array() );
		wp_cache_flush();
		$this->assertFalse( $policy->remote_allowed() );

		// wp-config.php says yes: the page shows it and its switch changes nothing.
		update_option( 'crawlwatch_test_remote_constant', '1' );
		$page = $this->browse( 'GET', self::PAGE )['body'];
		$this->assertMatchesRegularExpression( '/name="remote_rules" value="1"\s+checked=\'checked\'\s+disabled/', $page );
		$this->assertStringContainsString( 'Défini dans wp-config.php (CRAWLWATCH_MONITOR_REMOTE_RULES)', $page );
		$save( array( 'remote_rules' => '1' ) );
		wp_cache_flush();
		$this->assertSame( '0', (string) get_option( Robots_Policy::REMOTE_OPTION ) );
	}

	public function test_the_shipped_translation_matches_its_source(): void {
		require_once ABSPATH . WPINC . '/pomo/po.php';
		$po = new \PO();
		$mo = new \MO();
		$this->assertTrue( $po->import_from_file( dirname( __DIR__ ) . '/languages/crawlwatch-monitor-fr_FR.po' ) );
		$this->assertTrue( $mo->import_from_file( dirname( __DIR__ ) . '/languages/crawlwatch-monitor-fr_FR.mo' ) );
		$texts = static fn( $entries ) => array_map( static fn( $e ) => $e->translations, $entries );
		$this->assertEquals( $texts( $po->entries ), $texts( $mo->entries ), 'run php tests/build-mo.php' );
	}

	/** @return array{status: int, body: string} */
	private function change_rule( string $rule, string $nonce ): array {
		return $this->browse( 'POST', self::PAGE, http_build_query( array( 'crawlwatch_action' => 'robots_change', '_wpnonce' => $nonce, 'robots_rule' => $rule ) ) );
	}

	/** The robots.txt table's row of a crawler. */
	private function row( string $html, string $bot ): string {
		$this->assertSame( 1, preg_match( '#<tr>\s*<td[^>]*>\s*' . preg_quote( $bot, '#' ) . '\s*<.*?</tr>#s', $html, $m ), "row of $bot" );
		return $m[0];
	}

	/** The nonce of the form whose hidden crawlwatch_action is $action. */
	private function nonce( string $html, string $action ): string {
		$at   = (int) strpos( $html, 'name="crawlwatch_action" value="' . $action . '"' );
		$form = substr( $html, (int) strrpos( substr( $html, 0, $at ), '<form' ) );
		$this->assertSame( 1, preg_match( '/name="_wpnonce" value="([0-9a-f]+)"/', $form, $m ), "nonce of $action" );
		return $m[1];
	}

	/** @return array{status: int, body: string} */
	private function browse( string $method, string $path, ?string $form = null ): array {
		$curl = curl_init( $_ENV['CRAWLWATCH_SITE_URL'] . $path );
		curl_setopt_array(
			$curl,
			array(
				CURLOPT_CUSTOMREQUEST  => $method,
				CURLOPT_RETURNTRANSFER => true,
				CURLOPT_COOKIEJAR      => $this->jar,
				CURLOPT_COOKIEFILE     => $this->jar,
				CURLOPT_COOKIE         => 'wordpress_test_cookie=WP%20Cookie%20check',
				CURLOPT_REFERER        => $_ENV['CRAWLWATCH_SITE_URL'] . self::PAGE,
				CURLOPT_USERAGENT      => self::FIREFOX,
				CURLOPT_TIMEOUT        => 30,
			)
		);
		if ( null !== $form ) {
			curl_setopt( $curl, CURLOPT_POSTFIELDS, $form );
		}
		$body = curl_exec( $curl );
		$this->assertIsString( $body, curl_error( $curl ) );
		$status = (int) curl_getinfo( $curl, CURLINFO_RESPONSE_CODE );
		curl_close( $curl );
		return array( 'status' => $status, 'body' => $body );
	}
}
