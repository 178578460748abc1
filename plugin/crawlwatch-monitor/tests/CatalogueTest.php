<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Catalogue;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Robots_Tokens;

final class CatalogueTest extends Test_Case {
	/** Real User-Agents as the crawlers send them → name, category, operator, purpose. */
	public static function crawlers(): array {
		return array(
			'Googlebot desktop'       => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Googlebot/2.1; +http://www.google.com/bot.html) Chrome/120.0.6099.71 Safari/537.36', 'Googlebot', 'seo', 'Google', 'search' ),
			// Contains "Googlebot" too: the longer name at the same place wins.
			'Googlebot-Image'         => array( 'Googlebot-Image/1.0', 'Googlebot-Image', 'seo', 'Google', 'search' ),
			'InspectionTool'          => array( 'Mozilla/5.0 (Linux; Android 6.0.1; Nexus 5X Build/MMB29P) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.6099.71 Mobile Safari/537.36 (compatible; Google-InspectionTool/1.0;)', 'Google-InspectionTool', 'seo', 'Google', 'seo_tool' ),
			'Google-CloudVertexBot'   => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Google-CloudVertexBot; +https://cloud.google.com/enterprise-search) Chrome/W.X.Y.Z Safari/537.36', 'Google-CloudVertexBot', 'geo_ai', 'Google', 'ai_search' ),
			'GoogleAgent-Mariner'     => array( 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko; compatible; GoogleAgent-Mariner) Chrome/142.0.7444.162 Safari/537.36', 'GoogleAgent-Mariner', 'geo_ai', 'Google', 'ai_assistant' ),
			'Google-NotebookLM'       => array( 'Mozilla/5.0 (compatible; Google-NotebookLM; +https://notebooklm.google.com/)', 'Google-NotebookLM', 'geo_ai', 'Google', 'ai_assistant' ),
			'Bingbot'                 => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm) Chrome/116.0.1938.76 Safari/537.36', 'Bingbot', 'seo', 'Microsoft', 'search' ),
			// An ads crawler whose string links to its parent's page is itself.
			'AdIdxBot'                => array( 'Mozilla/5.0 (compatible; adidxbot/2.0; +http://www.bing.com/bingbot.htm)', 'AdIdxBot', 'seo', 'Microsoft', 'other' ),
			'AzureAI-SearchBot'       => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko); compatible; AzureAI-SearchBot/1.0;', 'AzureAI-SearchBot', 'geo_ai', 'Microsoft', 'ai_search' ),
			'YandexBot'               => array( 'Mozilla/5.0 (compatible; YandexBot/3.0; +http://yandex.com/bots)', 'YandexBot', 'seo', 'Yandex', 'search' ),
			'Applebot'                => array( 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.1.1 Safari/605.1.15 (Applebot/0.1; +http://www.apple.com/go/applebot)', 'Applebot', 'seo', 'Apple', 'search' ),
			'AhrefsBot'               => array( 'Mozilla/5.0 (compatible; AhrefsBot/7.0; +http://ahrefs.com/robot/)', 'AhrefsBot', 'seo', 'Ahrefs', 'seo_tool' ),
			'Screaming Frog'          => array( 'Screaming Frog SEO Spider/19.4', 'Screaming Frog SEO Spider', 'seo', 'Screaming Frog', 'seo_tool' ),
			'GPTBot'                  => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)', 'GPTBot', 'geo_ai', 'OpenAI', 'ai_training' ),
			'ChatGPT-User'            => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko); compatible; ChatGPT-User/1.0; +https://openai.com/bot', 'ChatGPT-User', 'geo_ai', 'OpenAI', 'ai_assistant' ),
			'OAI-SearchBot'           => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko); compatible; OAI-SearchBot/1.0; +https://openai.com/searchbot', 'OAI-SearchBot', 'geo_ai', 'OpenAI', 'ai_search' ),
			'ClaudeBot'               => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; ClaudeBot/1.0; +claudebot@anthropic.com)', 'ClaudeBot', 'geo_ai', 'Anthropic', 'ai_training' ),
			'Claude-SearchBot'        => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Claude-SearchBot/1.0; +https://www.anthropic.com)', 'Claude-SearchBot', 'geo_ai', 'Anthropic', 'ai_search' ),
			'PerplexityBot'           => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; PerplexityBot/1.0; +https://perplexity.ai/perplexitybot)', 'PerplexityBot', 'geo_ai', 'Perplexity', 'ai_search' ),
			'PerplexityUser spelling' => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; PerplexityUser/1.0; +https://perplexity.ai)', 'Perplexity-User', 'geo_ai', 'Perplexity', 'ai_assistant' ),
			'DeepSeekBot'             => array( 'Mozilla/5.0 (compatible; DeepSeekBot/1.0; +https://www.deepseek.com/bot)', 'DeepSeekBot', 'geo_ai', 'DeepSeek', 'ai_training' ),
			'Amzn-SearchBot'          => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Amzn-SearchBot/0.1) Chrome/119.0.6045.214 Safari/537.36', 'Amzn-SearchBot', 'geo_ai', 'Amazon', 'ai_search' ),
			'Amazonbot'               => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Amazonbot/0.1; +https://developer.amazon.com/support/amazonbot) Chrome/119.0.6045.214 Safari/537.36', 'Amazonbot', 'geo_ai', 'Amazon', 'ai_training' ),
			'TikTokSpider'            => array( 'Mozilla/5.0 (Linux; Android 5.0) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36 (compatible; TikTokSpider; ttspider-feedback@tiktok.com)', 'TikTokSpider', 'geo_ai', 'ByteDance', 'ai_training' ),
			'Bytespider'              => array( 'Mozilla/5.0 (Linux; Android 5.0) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36 (compatible; Bytespider; spider-feedback@bytedance.com)', 'Bytespider', 'geo_ai', 'ByteDance', 'ai_training' ),
			'meta-webindexer'         => array( 'meta-webindexer/1.1 (+https://developers.facebook.com/docs/sharing/webmasters/crawler)', 'Meta-WebIndexer', 'geo_ai', 'Meta', 'ai_search' ),
			'meta-externalfetcher'    => array( 'meta-externalfetcher/1.1', 'Meta-ExternalFetcher', 'geo_ai', 'Meta', 'ai_assistant' ),
			'MistralAI-User'          => array( 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; MistralAI-User/1.0; +https://docs.mistral.ai/robots)', 'MistralAI-User', 'geo_ai', 'Mistral AI', 'ai_assistant' ),
			'CCBot'                   => array( 'CCBot/2.0 (https://commoncrawl.org/faq/)', 'CCBot', 'geo_ai', 'Common Crawl', 'ai_training' ),
			'DuckAssistBot'           => array( 'DuckAssistBot/1.2; (+http://duckduckgo.com/duckassistbot.html)', 'DuckAssistBot', 'geo_ai', 'DuckDuckGo', 'ai_assistant' ),
			'Manus-User at the end'   => array( 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/132.0.0.0 Safari/537.36; Manus-User/1.0', 'Manus-User', 'geo_ai', 'Butterfly Effect', 'ai_assistant' ),
			// Word boundaries: a name joined by "_" or followed by ";" is still found.
			'joined by _'             => array( 'Mozilla/5.0 (compatible; crawler_GPTBot_1.0)', 'GPTBot', 'geo_ai', 'OpenAI', 'ai_training' ),
			'followed by ;'           => array( 'Mozilla/5.0 (compatible;ClaudeBot;+claudebot@anthropic.com)', 'ClaudeBot', 'geo_ai', 'Anthropic', 'ai_training' ),
			'facebookexternalhit'     => array( 'facebookexternalhit/1.1 (+http://www.facebook.com/externalhit_uatext.php)', 'facebookexternalhit', 'social', 'Meta', 'preview' ),
			'LinkedInBot'             => array( 'LinkedInBot/1.0 (compatible; Mozilla/5.0; Apache-HttpClient +http://www.linkedin.com)', 'LinkedInBot', 'social', 'LinkedIn', 'preview' ),
			'WhatsApp'                => array( 'WhatsApp/2.23.20.0', 'WhatsApp', 'social', 'Meta', 'preview' ),
			// Crawlers that name another count as themselves.
			'TelegramBot like Twitter' => array( 'TelegramBot (like TwitterBot)', 'TelegramBot', 'social', 'Telegram', 'preview' ),
			'Feedly like FeedFetcher' => array( 'Feedly/1.0 (+http://www.feedly.com/fetcher.html; 3 subscribers; like FeedFetcher-Google)', 'Feedly', 'other', 'Feedly', 'feed' ),
			'FreshRSS like Googlebot' => array( 'FreshRSS/1.11.2 (Linux; https://freshrss.org) like Googlebot', 'FreshRSS', 'other', 'FreshRSS', 'feed' ),
			'acapbot like Googlebot'  => array( 'Mozilla/5.0 (compatible;acapbot/0.1;treat like Googlebot)', 'acapbot', 'seo', '', 'seo_tool' ),
			'UptimeRobot'             => array( 'Mozilla/5.0+(compatible; UptimeRobot/2.0; http://www.uptimerobot.com/)', 'UptimeRobot', 'other', 'UptimeRobot', 'monitor' ),
			'HeadlessChrome'          => array( 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/120.0.0.0 Safari/537.36', 'HeadlessChrome', 'other', 'Google', 'library' ),
			'python-requests'         => array( 'python-requests/2.31.0', 'python-requests', 'other', '', 'library' ),
			// A library that carries a bot's own name is that bot.
			'bot through a library'   => array( 'python-requests/2.31.0 (compatible; DeepSeekBot/1.0)', 'DeepSeekBot', 'geo_ai', 'DeepSeek', 'ai_training' ),
			'curl'                    => array( 'curl/7.88.1', 'curl', 'other', '', 'library' ),
			// A robot nobody lists keeps its own name.
			'unknown robot'           => array( 'Mozilla/5.0 (compatible; FooCrawler/3.1; +https://foo.example/bot)', 'FooCrawler', 'other', '', 'other' ),
			'unknown robot, no version' => array( 'Mozilla/5.0 (compatible; acme-spider; +https://acme.example/)', 'acme-spider', 'other', '', 'other' ),
		);
	}

	/** @dataProvider crawlers */
	public function test_names_the_crawler_its_category_operator_and_purpose( string $agent, string $name, string $category, string $operator, string $purpose ): void {
		$this->assertSame(
			array( 'name' => $name, 'category' => $category, 'operator' => $operator, 'purpose' => $purpose ),
			Plugin::instance()->catalogue()->match( $agent )
		);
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
			// The app's name names a crawler's operator; its browser is a person's.
			'Pinterest app'           => array( 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148 [Pinterest/iOS]' ),
			'Slack desktop'           => array( 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Slack/4.35.131 Chrome/118.0.5993.159 Electron/27.1.0 Safari/537.36 Sonic/4.35.131' ),
			'Telegram desktop'        => array( 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Telegram-Desktop/4.11 Chrome/114.0.0.0 Safari/537.36' ),
			'Snapchat app'            => array( 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148 Snapchat/12.60.0.39 (like Safari/8616.2.9.10.8, panda)' ),
			'CUBOT_X30 phone'         => array( 'Mozilla/5.0 (Linux; Android 11; CUBOT_X30) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/118.0.0.0 Mobile Safari/537.36' ),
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

	public function test_knows_every_robots_txt_token_of_the_ai_list_and_the_controls(): void {
		$tokens = array();
		foreach ( Plugin::instance()->catalogue()->tokens() as $pair ) {
			$tokens[ strtolower( $pair['token'] ) ][] = $pair['name'];
		}
		$list = json_decode( (string) file_get_contents( dirname( __DIR__, 3 ) . '/tools/catalogue/data/ai-robots.json' ), true );
		$this->assertGreaterThan( 100, count( $list ) );
		foreach ( array_keys( $list ) as $token ) {
			$plain = strtolower( (string) preg_replace( '~[/ ]\d[\d.]*$~', '', $token ) );
			$this->assertTrue( isset( $tokens[ strtolower( $token ) ] ) || isset( $tokens[ $plain ] ), "robots.txt token $token" );
		}
		// Tokens that never appear in a request are listed, and never match one.
		$this->assertSame( array( 'Google-Extended' ), $tokens['google-extended'] );
		$this->assertSame( array( 'Applebot-Extended' ), $tokens['applebot-extended'] );
		$this->assertSame( 'Applebot', Plugin::instance()->catalogue()->match( 'Mozilla/5.0 (Applebot-Extended/0.1)' )['name'] ?? null );
		$this->assertSame( array( 'Bingbot' ), $tokens['bingbot'] );
		// Google's image, video and news crawlers fall back on Googlebot's group.
		$this->assertSame( array( 'Googlebot', 'Googlebot-Image', 'Googlebot-Video', 'Googlebot-News', 'Googlebot-Mobile', 'Google-InspectionTool' ), $tokens['googlebot'] );
		$this->assertSame( array( 'Googlebot-Image', 'Googlebot' ), Plugin::instance()->robots_tokens()->tokens_of( 'Googlebot-Image' ) );
		$this->assertSame( Robots_Tokens::MAIN, array_keys( Plugin::instance()->robots_tokens()->main() ), 'every main crawler is in the catalogue' );
	}

	public function test_owners_add_change_and_remove_entries_through_the_filter(): void {
		$file   = require CRAWLWATCH_MONITOR_DIR . '/data/crawlers.php';
		$before = ( new Catalogue( $file ) )->version();
		$change = static function ( array $bots ): array {
			$bots['Acme Monitor'] = array( 'match' => 'AcmeWatch/\d', 'operator' => 'Acme', 'category' => 'other', 'purpose' => 'monitor' );
			$bots['GPTBot']['category'] = 'other';
			$bots['Bingbot']['match']   = array( 'bingbot/9', '(unclosed' );
			unset( $bots['CCBot'] );
			$bots['Nonsense'] = array( 'match' => 'NonsenseBot', 'category' => 'nope', 'purpose' => 'nope' );
			return $bots;
		};
		add_filter( Catalogue::FILTER, $change );
		add_filter( 'doing_it_wrong_trigger_error', '__return_false' );
		try {
			$catalogue = new Catalogue( $file );
			$this->assertSame( array( 'name' => 'Acme Monitor', 'category' => 'other', 'operator' => 'Acme', 'purpose' => 'monitor' ), $catalogue->match( 'AcmeWatch/2 (+https://acme.example)' ) );
			$this->assertSame( array( 'name' => 'GPTBot', 'category' => 'other', 'operator' => 'OpenAI', 'purpose' => 'ai_training' ), $catalogue->match( 'GPTBot/1.2' ) );
			$this->assertSame( 'Bingbot', $catalogue->match( 'Mozilla/5.0 (compatible; bingbot/9.0)' )['name'] ?? null, 'the new pattern' );
			$this->assertNotSame( 'Bingbot', $catalogue->match( 'Mozilla/5.0 (compatible; bingbot/2.0)' )['name'] ?? null, 'the old pattern is gone; the broken one left out' );
			$this->assertSame( 'CCBot', $catalogue->match( 'CCBot/2.0 (https://commoncrawl.org/faq/)' )['name'] ?? null, 'a removed entry falls back on the name the robot gives itself' );
			$this->assertNull( $catalogue->bot( 'CCBot' ) );
			$this->assertSame( array( 'other', 'other' ), array( $catalogue->bot( 'Nonsense' )['category'], $catalogue->bot( 'Nonsense' )['purpose'] ) );
			$this->assertNotSame( $before, $catalogue->version(), 'visits derived before the change are derived again' );
		} finally {
			remove_filter( Catalogue::FILTER, $change );
			remove_filter( 'doing_it_wrong_trigger_error', '__return_false' );
		}
		$this->assertSame( $before, ( new Catalogue( $file ) )->version() );
		$this->assertMatchesRegularExpression( '/^[0-9a-f]{16}$/', $before );
	}

	public function test_covers_every_category_with_the_published_labels(): void {
		$catalogue = Plugin::instance()->catalogue();
		$this->assertGreaterThanOrEqual( 1000, $catalogue->size() );
		$this->assertSame( array( 'seo', 'geo_ai', 'social', 'other' ), array_keys( array_filter( $catalogue->bots_per_category() ) ) );
		$this->assertSame( array( 'SEO', 'GEO / IA', 'Réseaux sociaux', 'Autres' ), array_values( Catalogue::CATEGORIES ) );
	}
}
