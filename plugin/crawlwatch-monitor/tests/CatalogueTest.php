<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Catalogue;
use CrawlwatchMonitor\Plugin;

final class CatalogueTest extends Test_Case {
	/** Real User-Agents as the crawlers send them. */
	public static function crawlers(): array {
		return array(
			'Googlebot desktop'   => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Googlebot/2.1; +http://www.google.com/bot.html) Chrome/120.0.6099.71 Safari/537.36', 'Googlebot', 'seo' ),
			// Contains "Googlebot" too: the specific entry must win.
			'Googlebot-Image'     => array( 'Googlebot-Image/1.0', 'Googlebot-Image', 'seo' ),
			'InspectionTool'      => array( 'Mozilla/5.0 (Linux; Android 6.0.1; Nexus 5X Build/MMB29P) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.6099.71 Mobile Safari/537.36 (compatible; Google-InspectionTool/1.0;)', 'Google-InspectionTool', 'seo' ),
			'Bingbot'             => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm) Chrome/116.0.1938.76 Safari/537.36', 'Bingbot', 'seo' ),
			'YandexBot'           => array( 'Mozilla/5.0 (compatible; YandexBot/3.0; +http://yandex.com/bots)', 'YandexBot', 'seo' ),
			'Applebot'            => array( 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.1.1 Safari/605.1.15 (Applebot/0.1; +http://www.apple.com/go/applebot)', 'Applebot', 'seo' ),
			'AhrefsBot'           => array( 'Mozilla/5.0 (compatible; AhrefsBot/7.0; +http://ahrefs.com/robot/)', 'AhrefsBot', 'seo' ),
			'SemrushBot'          => array( 'Mozilla/5.0 (compatible; SemrushBot/7~bl; +http://www.semrush.com/bot.html)', 'SemrushBot', 'seo' ),
			'Screaming Frog'      => array( 'Screaming Frog SEO Spider/19.4', 'Screaming Frog SEO Spider', 'seo' ),
			'GPTBot'              => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)', 'GPTBot', 'geo_ai' ),
			'ChatGPT-User'        => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko); compatible; ChatGPT-User/1.0; +https://openai.com/bot', 'ChatGPT-User', 'geo_ai' ),
			'OAI-SearchBot'       => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko); compatible; OAI-SearchBot/1.0; +https://openai.com/searchbot', 'OAI-SearchBot', 'geo_ai' ),
			'ClaudeBot'           => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; ClaudeBot/1.0; +claudebot@anthropic.com)', 'ClaudeBot', 'geo_ai' ),
			'PerplexityBot'       => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; PerplexityBot/1.0; +https://perplexity.ai/perplexitybot)', 'PerplexityBot', 'geo_ai' ),
			'Perplexity-User'     => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Perplexity-User/1.0; +https://perplexity.ai/perplexity-user)', 'Perplexity-User', 'geo_ai' ),
			'Bytespider'          => array( 'Mozilla/5.0 (Linux; Android 5.0) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36 (compatible; Bytespider; spider-feedback@bytedance.com)', 'Bytespider', 'geo_ai' ),
			'CCBot'               => array( 'CCBot/2.0 (https://commoncrawl.org/faq/)', 'CCBot', 'geo_ai' ),
			'Meta-ExternalAgent'  => array( 'meta-externalagent/1.1 (+https://developers.facebook.com/docs/sharing/webmasters/crawler)', 'Meta-ExternalAgent', 'geo_ai' ),
			'Amazonbot'           => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Amazonbot/0.1; +https://developer.amazon.com/support/amazonbot) Chrome/119.0.6045.214 Safari/537.36', 'Amazonbot', 'geo_ai' ),
			'facebookexternalhit' => array( 'facebookexternalhit/1.1 (+http://www.facebook.com/externalhit_uatext.php)', 'facebookexternalhit', 'social' ),
			'Twitterbot'          => array( 'Twitterbot/1.0', 'Twitterbot', 'social' ),
			'LinkedInBot'         => array( 'LinkedInBot/1.0 (compatible; Mozilla/5.0; Apache-HttpClient +http://www.linkedin.com)', 'LinkedInBot', 'social' ),
			'WhatsApp'            => array( 'WhatsApp/2.23.20.0', 'WhatsApp', 'social' ),
			'Slackbot'            => array( 'Slackbot-LinkExpanding 1.0 (+https://api.slack.com/robots)', 'Slackbot', 'social' ),
			'Discordbot'          => array( 'Mozilla/5.0 (compatible; Discordbot/2.0; +https://discordapp.com)', 'Discordbot', 'social' ),
			'TelegramBot'         => array( 'TelegramBot (like TwitterBot)', 'TelegramBot', 'social' ),
			'UptimeRobot'         => array( 'Mozilla/5.0+(compatible; UptimeRobot/2.0; http://www.uptimerobot.com/)', 'UptimeRobot', 'other' ),
			'Feedly'              => array( 'Feedly/1.0 (+http://www.feedly.com/fetcher.html; 3 subscribers; like FeedFetcher-Google)', 'Feedly', 'other' ),
			'HeadlessChrome'      => array( 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/120.0.0.0 Safari/537.36', 'HeadlessChrome', 'other' ),
			'python-requests'     => array( 'python-requests/2.31.0', 'python-requests', 'other' ),
			'Go-http-client'      => array( 'Go-http-client/1.1', 'Go-http-client', 'other' ),
			'curl'                => array( 'curl/7.88.1', 'curl', 'other' ),
			'Wget'                => array( 'Wget/1.21.3', 'Wget', 'other' ),
			'unknown robot'       => array( 'Mozilla/5.0 (compatible; FooCrawler/3.1; +https://foo.example/bot)', 'Autre robot', 'other' ),
		);
	}

	/** @dataProvider crawlers */
	public function test_names_the_crawler_and_its_category( string $agent, string $name, string $category ): void {
		$this->assertSame( array( 'name' => $name, 'category' => $category ), Plugin::instance()->catalogue()->match( $agent ) );
	}

	/** People, including apps and devices whose names look like crawlers'. */
	public static function people(): array {
		return array(
			'Firefox'                 => array( 'Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0' ),
			'Chrome on Windows'       => array( 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36' ),
			'Safari on iPhone'        => array( 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1' ),
			'Edge'                    => array( 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.2210.61' ),
			'Samsung Internet'        => array( 'Mozilla/5.0 (Linux; Android 13; SM-S911B) AppleWebKit/537.36 (KHTML, like Gecko) SamsungBrowser/23.0 Chrome/115.0.0.0 Mobile Safari/537.36' ),
			'CUBOT phone'             => array( 'Mozilla/5.0 (Linux; Android 9; CUBOT P30) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 Mobile Safari/537.36' ),
			'Facebook app'            => array( 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148 [FBAN/FBIOS;FBAV/440.0.0.33.117;FBBV/123;FBDV/iPhone14,5]' ),
			'Instagram app'           => array( 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 Mobile Safari/537.36 Instagram 307.0.0.34.111 Android' ),
			'LinkedIn app'            => array( 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148 [LinkedInApp]/9.29.1' ),
			'Discord desktop'         => array( 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) discord/1.0.9028 Chrome/120.0.6099.56 Electron/28.0.0 Safari/537.36' ),
			'Google app'              => array( 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) GSA/292.0.584497510 Mobile/15E148 Safari/604.1' ),
			'Slackware Firefox'       => array( 'Mozilla/5.0 (X11; Slackware; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0' ),
			'empty'                   => array( '' ),
		);
	}

	/** @dataProvider people */
	public function test_leaves_people_alone( string $agent ): void {
		$this->assertNull( Plugin::instance()->catalogue()->match( $agent ) );
	}

	public function test_a_hostile_agent_costs_no_more_than_a_real_one(): void {
		$catalogue = Plugin::instance()->catalogue();
		$start     = microtime( true );
		$this->assertNull( $catalogue->match( str_repeat( 'Mozilla/5.0 (X11) ', 60000 ) ) );
		$this->assertLessThan( 0.05, microtime( true ) - $start );
	}

	public function test_covers_every_category_with_the_published_labels(): void {
		$catalogue = Plugin::instance()->catalogue();
		$this->assertGreaterThanOrEqual( 100, $catalogue->size() );
		$this->assertSame( array( 'seo', 'geo_ai', 'social', 'other' ), array_keys( array_filter( $catalogue->bots_per_category() ) ) );
		$this->assertSame( array( 'SEO', 'GEO / IA', 'Réseaux sociaux', 'Autres' ), array_values( Catalogue::CATEGORIES ) );
	}
}
