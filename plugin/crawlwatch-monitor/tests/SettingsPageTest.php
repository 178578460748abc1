<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Auth;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Settings;

/** The settings page as an administrator uses it, over HTTP, in French. */
final class SettingsPageTest extends Test_Case {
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

	public function test_the_shipped_translation_matches_its_source(): void {
		require_once ABSPATH . WPINC . '/pomo/po.php';
		$po = new \PO();
		$mo = new \MO();
		$this->assertTrue( $po->import_from_file( dirname( __DIR__ ) . '/languages/crawlwatch-monitor-fr_FR.po' ) );
		$this->assertTrue( $mo->import_from_file( dirname( __DIR__ ) . '/languages/crawlwatch-monitor-fr_FR.mo' ) );
		$texts = static fn( $entries ) => array_map( static fn( $e ) => $e->translations, $entries );
		$this->assertEquals( $texts( $po->entries ), $texts( $mo->entries ), 'run php tests/build-mo.php' );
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
