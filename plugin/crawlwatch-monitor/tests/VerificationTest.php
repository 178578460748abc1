<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Address_Ranges;
use CrawlwatchMonitor\Client_Address;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Settings;
use CrawlwatchMonitor\Verification;

/**
 * Whether a claimed crawler comes from its operator, for the bots whose
 * operators publish their address ranges (the shipped snapshot decides
 * alone), and the client address as found behind trusted proxies.
 */
final class VerificationTest extends Test_Case {
	protected function tearDown(): void {
		Plugin::instance()->settings()->save_proxies( '', '' );
		parent::tearDown();
	}

	/** Claimed bot, client address → verdict. 203.0.113.0/24 and 2001:db8::/32 belong to nobody. */
	public static function claims(): array {
		return array(
			'Googlebot from Google'          => array( 'Googlebot', '66.249.66.1', 'verified' ),
			'Googlebot, first of a range'    => array( 'Googlebot', '34.22.85.0', 'verified' ),
			'Googlebot over IPv6'            => array( 'Googlebot', '2001:4860:4801:10::1', 'verified' ),
			'Googlebot, IPv4-mapped'         => array( 'Googlebot', '::ffff:66.249.66.1', 'verified' ),
			'Googlebot-Image from Google'    => array( 'Googlebot-Image', '66.249.66.1', 'verified' ),
			'Googlebot from elsewhere'       => array( 'Googlebot', '203.0.113.9', 'impostor' ),
			'Googlebot, next to a range'     => array( 'Googlebot', '66.249.63.255', 'impostor' ),
			'Googlebot from foreign IPv6'    => array( 'Googlebot', '2001:db8::1', 'impostor' ),
			// A Google address does not make a GPTBot.
			'GPTBot from Google'             => array( 'GPTBot', '66.249.66.1', 'impostor' ),
			'GPTBot from OpenAI'             => array( 'GPTBot', '4.151.71.180', 'verified' ),
			'ChatGPT-User from OpenAI'       => array( 'ChatGPT-User', '4.151.71.180', 'verified' ),
			'OAI-SearchBot from elsewhere'   => array( 'OAI-SearchBot', '203.0.113.9', 'impostor' ),
			'Bingbot from Microsoft'         => array( 'Bingbot', '207.46.13.5', 'verified' ),
			'Bingbot from elsewhere'         => array( 'Bingbot', '203.0.113.9', 'impostor' ),
			'PerplexityBot from Perplexity'  => array( 'PerplexityBot', '3.211.124.183', 'verified' ),
			'Perplexity-User from elsewhere' => array( 'Perplexity-User', '3.211.124.184', 'impostor' ),
			'DuckDuckBot from DuckDuckGo'    => array( 'DuckDuckBot', '4.144.182.50', 'verified' ),
			'DuckAssistBot from DuckDuckGo'  => array( 'DuckAssistBot', '191.235.202.48', 'verified' ),
			'facebookexternalhit from Meta'  => array( 'facebookexternalhit', '31.13.24.1', 'verified' ),
			'Meta-ExternalAgent over IPv6'   => array( 'Meta-ExternalAgent', '2a03:83e0::1', 'verified' ),
			'facebookexternalhit elsewhere'  => array( 'facebookexternalhit', '2001:db8::1', 'impostor' ),
			'Twitterbot from X'              => array( 'Twitterbot', '8.25.194.1', 'verified' ),
			'Twitterbot from X over IPv6'    => array( 'Twitterbot', '2606:ec80:10::1', 'verified' ),
			'TelegramBot from Telegram'      => array( 'TelegramBot', '91.105.192.1', 'verified' ),
			'TelegramBot over IPv6'          => array( 'TelegramBot', '2001:b28:f23f::1', 'verified' ),
			'TelegramBot from elsewhere'     => array( 'TelegramBot', '203.0.113.9', 'impostor' ),
			// No published way to check: never an impostor.
			'ClaudeBot'                      => array( 'ClaudeBot', '203.0.113.9', 'unverified' ),
			'a robot nobody lists'           => array( 'FooCrawler', '203.0.113.9', 'unverified' ),
			'Googlebot, no address'          => array( 'Googlebot', '', 'unverified' ),
			'Googlebot, not an address'      => array( 'Googlebot', '66.249.66.1.evil', 'unverified' ),
		);
	}

	/** @dataProvider claims */
	public function test_published_ranges_decide_alone( string $bot, string $address, string $verdict ): void {
		$plugin = Plugin::instance();
		$method = $plugin->catalogue()->bot( $bot )['verify'] ?? null;
		$this->assertFalse( Verification::needs_dns( $method ), 'no DNS lookup for these' );
		$this->assertSame( $verdict, $plugin->verification()->verdict( $method, $address ) );
	}

	public function test_every_verified_bot_names_a_shipped_range_set_or_dns_domains(): void {
		$plugin  = Plugin::instance();
		$checked = array();
		foreach ( $plugin->catalogue()->tokens() as $pair ) {
			$method = $plugin->catalogue()->bot( $pair['name'] )['verify'] ?? null;
			if ( isset( $method['ranges'] ) ) {
				$this->assertGreaterThan( 0, $plugin->crawler_ranges()->ranges( $method['ranges'] )?->count() ?? 0, $pair['name'] );
				$checked['ranges'][ $method['ranges'] ] = true;
			} elseif ( null !== $method ) {
				$this->assertNotEmpty( $method['dns'] ?? null, $pair['name'] );
				$checked['dns'][ $pair['name'] ] = true;
			}
		}
		$this->assertCount( 9, $checked['ranges'], 'every shipped set is used' );
		foreach ( array( 'Applebot', 'YandexBot', 'Baiduspider', 'PetalBot', 'SeznamBot', 'GoogleOther', 'AdsBot-Google' ) as $bot ) {
			$this->assertArrayHasKey( $bot, $checked['dns'] );
		}
	}

	/** REMOTE_ADDR, header sent, trusted proxies → the client address the check uses. */
	public static function requests(): array {
		$xff = 'X-Forwarded-For';
		return array(
			'no proxy set: the header is ignored'         => array( '66.249.66.1', '203.0.113.9', '', '', '66.249.66.1' ),
			'untrusted sender forges the header'          => array( '203.0.113.9', '66.249.66.1', '10.0.0.1', $xff, '203.0.113.9' ),
			'trusted proxy passes the client on'          => array( '10.0.0.1', '66.249.66.1', '10.0.0.0/8', $xff, '66.249.66.1' ),
			'forged left part behind a trusted proxy'     => array( '10.0.0.1', '66.249.66.1, 203.0.113.9', '10.0.0.0/8', $xff, '203.0.113.9' ),
			'two trusted proxies in a row'                => array( '10.0.0.1', '203.0.113.9, 66.249.66.1, 10.0.0.7', '10.0.0.0/8', $xff, '66.249.66.1' ),
			'only proxies in the header'                  => array( '10.0.0.1', '10.0.0.9, 10.0.0.7', '10.0.0.0/8', $xff, '10.0.0.9' ),
			'IPv6 proxy, address with a port'             => array( '2001:db8::2', '[2001:4860:4801:10::1]:443', '2001:db8::/32', $xff, '2001:4860:4801:10::1' ),
			'Forwarded header'                            => array( '10.0.0.1', 'for=192.0.2.60;proto=https, for="66.249.66.1"', '10.0.0.1', 'Forwarded', '66.249.66.1' ),
			'a header of its own (CDN)'                   => array( '10.0.0.1', '66.249.66.1', '10.0.0.1', 'CF-Connecting-IP', '66.249.66.1' ),
			'trusted proxy sends no header'               => array( '10.0.0.1', null, '10.0.0.0/8', $xff, '10.0.0.1' ),
			'garbage where an address should be'          => array( '10.0.0.1', '66.249.66.1, <script>', '10.0.0.0/8', $xff, null ),
			'no REMOTE_ADDR'                              => array( '', '66.249.66.1', '10.0.0.0/8', $xff, null ),
		);
	}

	/** @dataProvider requests */
	public function test_finds_the_client_address_only_through_trusted_proxies( string $remote, ?string $sent, string $proxies, string $header, ?string $expected ): void {
		$settings = Plugin::instance()->settings();
		$settings->save_proxies( $proxies, $header );
		$server = array( 'REMOTE_ADDR' => $remote );
		if ( null !== $sent ) {
			$server[ 'HTTP_' . strtoupper( str_replace( '-', '_', '' !== $header ? $header : 'X-Forwarded-For' ) ) ] = $sent;
		}
		$this->assertSame( $expected, ( new Client_Address( $settings ) )->resolve( $server ) );
	}

	public function test_a_forged_header_does_not_make_a_googlebot(): void {
		$plugin = Plugin::instance();
		$plugin->settings()->save_proxies( '10.0.0.1', 'X-Forwarded-For' );
		$method  = $plugin->catalogue()->bot( 'Googlebot' )['verify'];
		$through = $plugin->client_address()->resolve( array( 'REMOTE_ADDR' => '10.0.0.1', 'HTTP_X_FORWARDED_FOR' => '66.249.66.1' ) );
		$forged  = $plugin->client_address()->resolve( array( 'REMOTE_ADDR' => '203.0.113.9', 'HTTP_X_FORWARDED_FOR' => '66.249.66.1' ) );
		$this->assertSame( 'verified', $plugin->verification()->verdict( $method, $through ) );
		$this->assertSame( 'impostor', $plugin->verification()->verdict( $method, $forged ) );
	}

	public function test_keeps_only_valid_proxy_settings(): void {
		$settings = Plugin::instance()->settings();
		$settings->save( 180, '/private/' );
		$settings->save_proxies( "10.0.0.1, 2001:db8::/32\nnot-an-address 10.0.0.0/33 192.0.2.0/24", "X-Forwarded-For\r\nX-Evil: 1" );
		wp_cache_flush();
		$this->assertSame( array( '10.0.0.1', '2001:db8::/32', '192.0.2.0/24' ), $settings->trusted_proxies() );
		$this->assertSame( '', $settings->client_ip_header(), 'a header name with a line break is refused' );
		$settings->save_proxies( '10.0.0.1', 'X-Real-IP' );
		$settings->save( 90, '' );
		$this->assertSame( 'X-Real-IP', $settings->client_ip_header(), 'saving the recording settings keeps these' );
		$this->assertSame( 90, $settings->retention_days() );
		Plugin::instance()->settings()->save( Settings::DEFAULT_RETENTION, '' );
	}

	public function test_address_ranges_merge_and_bound_exactly(): void {
		$ranges = new Address_Ranges( array( '192.0.2.0/24', '192.0.2.128/25', '198.51.100.7', '2001:db8::/127', 'bogus', '10.0.0.0/40' ) );
		$this->assertSame( 3, $ranges->count(), 'a range inside another is merged into it; bad ones are left out' );
		foreach ( array( '192.0.2.0' => true, '192.0.2.255' => true, '192.0.3.0' => false, '198.51.100.7' => true, '198.51.100.8' => false, '2001:db8::1' => true, '2001:db8::2' => false, '::ffff:192.0.2.9' => true ) as $address => $inside ) {
			$this->assertSame( $inside, $ranges->contains( $address ), $address );
		}
		$this->assertNull( Address_Ranges::parse_lines( "192.0.2.0/24\nnot a range" ) );
	}
}
