<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Address_Migration;
use CrawlwatchMonitor\Auth;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Settings;

/** The settings page as an administrator uses it, over HTTP, in French. */
final class SettingsPageTest extends Test_Case {
	private const PAGE = '/wp-admin/options-general.php?page=crawlwatch-monitor';

	private string $hash;

	protected function setUp(): void {
		parent::setUp();
		$this->hash = (string) get_option( Auth::HASH_OPTION );
		$this->log_in();
	}

	protected function tearDown(): void {
		wp_cache_flush();
		update_option( Auth::HASH_OPTION, $this->hash );
		delete_option( Auth::PENDING_OPTION );
		delete_option( Auth::SALTS_OPTION );
		wp_unschedule_hook( Auth::FORGET_HOOK );
		wp_unschedule_hook( Address_Migration::HOOK );
		Plugin::instance()->settings()->save( Settings::DEFAULT_RETENTION, '' );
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

	/** A key nobody looked at is not kept in clear past a day; the page then offers a new one. */
	public function test_an_unseen_key_is_forgotten_after_a_day(): void {
		$auth = Plugin::instance()->auth();
		$key  = $auth->regenerate_key();
		$next = wp_next_scheduled( Auth::FORGET_HOOK );
		$this->assertNotFalse( $next );
		$this->assertLessThanOrEqual( time() + DAY_IN_SECONDS + 1, $next );

		// A day later, WP-Cron runs the event.
		update_option( Auth::PENDING_OPTION, array( 'key' => $key, 'until' => time() - 1 ), false );
		do_action( Auth::FORGET_HOOK );
		wp_cache_flush();
		$this->assertSame( array( 'expired' => true ), get_option( Auth::PENDING_OPTION ), 'the clear key is gone from the database' );
		$page = $this->browse( 'GET', self::PAGE )['body'];
		$this->assertStringNotContainsString( $key, $page );
		$this->assertStringContainsString( 'n’a pas été affichée dans les 24 heures', $page );
		$this->assertTrue( $auth->check( $key ), 'the key itself still works' );
	}

	/** A key of release 1.0.0 depends on the salts: their rotation is said, on the page and to the API. */
	public function test_a_salt_change_is_said(): void {
		$key = 'cwm_' . str_repeat( 'cd', 24 );
		update_option( Auth::HASH_OPTION, hash_hmac( 'sha256', $key, 'the salts before|crawlwatch-monitor' ) );
		update_option( Auth::SALTS_OPTION, hash_hmac( 'sha256', 'salts', 'the salts before' ) );
		$this->assertStringContainsString( 'Les clés secrètes de WordPress ont changé', $this->browse( 'GET', self::PAGE )['body'] );
		$refusal = $this->rest( 'GET', self::NS . '/stats', array(), array( 'X-Crawlwatch-API-Key' => $key ) );
		$this->assertSame( 401, $refusal->get_status() );
		$this->assertStringContainsString( 'clés secrètes de WordPress ont changé', $refusal->as_error()->get_error_message() );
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
					'ignored_paths'     => "/wp-content/uploads/\n\"><script>alert(1)</script>\nno-slash\n/a\"b\n/<b></b>",
					'kept_query_values' => "utm_source\nlang",
				)
			)
		);
		$this->assertSame( 302, $saved['status'] );
		$notice = $this->browse( 'GET', self::PAGE . '&crawlwatch_done=saved' )['body'];
		$this->assertStringContainsString( 'n’est pas « / » seul', $notice, 'a path stripped down to "/" is refused, and said' );
		$this->assertStringContainsString( '<code>no-slash</code>', $notice );
		wp_cache_flush();
		$settings = Plugin::instance()->settings();
		$this->assertSame( 365, $settings->retention_days() );
		$this->assertSame( array( '/wp-content/uploads/', '/a"b' ), $settings->ignored_paths() );
		$this->assertSame( array( 'utm_source', 'lang' ), $settings->kept_query_values() );
		$shown = $this->browse( 'GET', self::PAGE )['body'];
		$this->assertStringContainsString( '/a&quot;b', $shown );
		$this->assertStringNotContainsString( '<script>alert', $shown );

		// A name taken off the list: its values already stored go too.
		$this->assertFalse( wp_next_scheduled( Address_Migration::HOOK ) );
		$nonce = $this->nonce( $shown, 'save' );
		$this->browse( 'POST', self::PAGE, http_build_query( array( 'crawlwatch_action' => 'save', '_wpnonce' => $nonce, 'retention_days' => '365', 'kept_query_values' => 'utm_source' ) ) );
		wp_cache_flush();
		$this->assertNotFalse( wp_next_scheduled( Address_Migration::HOOK ) );
		Plugin::instance()->migration()->run();
		wp_cache_flush();
		$this->assertFalse( get_option( Address_Migration::OPTION ), 'done' );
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
}
