<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Referral_Classifier;

final class ReferralClassifierTest extends Test_Case {
	private const SITE = 'blog.example';

	/**
	 * Referer and utm_source as browsers and assistants send them, and what
	 * must come out: [source, operator], or null for no referral.
	 */
	public static function requests(): array {
		$none = null;
		return array(
			// The assistants' own hosts, as browsers send them (origin only, mostly).
			'ChatGPT'                          => array( 'https://chatgpt.com/', '', array( 'ChatGPT', 'OpenAI' ) ),
			'ChatGPT, older host with a path'  => array( 'https://chat.openai.com/c/6f1e2a', '', array( 'ChatGPT', 'OpenAI' ) ),
			'Perplexity through www'           => array( 'https://www.perplexity.ai/search?q=robots', '', array( 'Perplexity', 'Perplexity' ) ),
			'Claude'                           => array( 'https://claude.ai/', '', array( 'Claude', 'Anthropic' ) ),
			'Gemini'                           => array( 'https://gemini.google.com/', '', array( 'Gemini', 'Google' ) ),
			'Copilot'                          => array( 'https://copilot.microsoft.com/', '', array( 'Copilot', 'Microsoft' ) ),
			'Le Chat'                          => array( 'https://chat.mistral.ai/', '', array( 'Le Chat', 'Mistral AI' ) ),
			'DeepSeek'                         => array( 'https://chat.deepseek.com/', '', array( 'DeepSeek', 'DeepSeek' ) ),
			'Meta AI'                          => array( 'https://www.meta.ai/', '', array( 'Meta AI', 'Meta' ) ),
			'Grok'                             => array( 'https://grok.com/', '', array( 'Grok', 'xAI' ) ),
			'You.com'                          => array( 'https://you.com/', '', array( 'You.com', 'You.com' ) ),
			'Phind'                            => array( 'https://www.phind.com/', '', array( 'Phind', 'Phind' ) ),
			'Poe'                              => array( 'https://poe.com/', '', array( 'Poe', 'Quora' ) ),
			// Kagi's assistant and its search share a host: only the path tells them apart.
			'Kagi Assistant with its path'     => array( 'https://kagi.com/assistant/8a1b', '', array( 'Kagi Assistant', 'Kagi' ) ),
			'Kagi search'                      => array( 'https://kagi.com/search?q=robots', '', $none ),
			'Kagi, a longer word'              => array( 'https://kagi.com/assistants', '', $none ),
			'ChatGPT app on Android'           => array( 'android-app://com.openai.chatgpt/', '', array( 'ChatGPT', 'OpenAI' ) ),
			'Google app on Android'            => array( 'android-app://com.google.android.googlequicksearchbox/', '', $none ),
			// Written differently, same host.
			'upper case'                       => array( 'HTTPS://CHATGPT.COM/', '', array( 'ChatGPT', 'OpenAI' ) ),
			'trailing dot'                     => array( 'https://chatgpt.com./', '', array( 'ChatGPT', 'OpenAI' ) ),
			'port'                             => array( 'https://claude.ai:443/', '', array( 'Claude', 'Anthropic' ) ),
			'deeper subdomain'                 => array( 'https://eu.www.perplexity.ai/', '', array( 'Perplexity', 'Perplexity' ) ),
			// Lookalikes and tricks.
			'lookalike suffix'                 => array( 'https://chatgpt.com.evil.example/', '', $none ),
			'lookalike prefix'                 => array( 'https://evilchatgpt.com/', '', $none ),
			'other top-level domain'           => array( 'https://chatgpt.co/', '', $none ),
			'assistant named in the user part' => array( 'https://chatgpt.com@evil.example/', '', $none ),
			'assistant named in the query'     => array( 'https://evil.example/?ref=chatgpt.com', '', $none ),
			'no scheme'                        => array( 'chatgpt.com', '', $none ),
			'another scheme'                   => array( 'ftp://chatgpt.com/', '', $none ),
			'not a URL'                        => array( 'javascript:alert(1)', '', $none ),
			'a megabyte of labels'             => array( 'https://' . str_repeat( 'a.', 500000 ) . 'chatgpt.com/', '', $none ),
			// Search engines and other sites send people too, but not through an assistant.
			'Google search'                    => array( 'https://www.google.com/', '', $none ),
			'Bing search'                      => array( 'https://www.bing.com/search?q=robots', '', $none ),
			'DuckDuckGo search'                => array( 'https://duckduckgo.com/', '', $none ),
			'no referrer, no utm_source'       => array( '', '', $none ),
			// utm_source, when the referrer names no assistant.
			'utm_source host'                  => array( '', 'chatgpt.com', array( 'ChatGPT', 'OpenAI' ) ),
			'utm_source name'                  => array( '', 'perplexity', array( 'Perplexity', 'Perplexity' ) ),
			'utm_source in upper case, spaced' => array( '', ' Claude.AI ', array( 'Claude', 'Anthropic' ) ),
			'utm_source of a path-only host'   => array( '', 'kagi-assistant', array( 'Kagi Assistant', 'Kagi' ) ),
			'utm_source lookalike'             => array( '', 'chatgpt.com.evil.example', $none ),
			'utm_source of a newsletter'       => array( '', 'newsletter', $none ),
			'utm_source after a search engine' => array( 'https://www.google.com/', 'chatgpt.com', array( 'ChatGPT', 'OpenAI' ) ),
			'the referrer wins over utm'       => array( 'https://claude.ai/', 'chatgpt.com', array( 'Claude', 'Anthropic' ) ),
			// The site itself: a move between its pages, whatever the address carries.
			'the site itself'                  => array( 'https://blog.example/2024/robots/', '', $none ),
			'the site through www'             => array( 'https://www.blog.example/', '', $none ),
			'the site, utm_source kept'        => array( 'https://blog.example/page/2/', 'chatgpt.com', $none ),
		);
	}

	/** @dataProvider requests */
	public function test_names_the_assistant_that_sent_the_person( string $referrer, string $utm_source, ?array $expected ): void {
		$found = Plugin::instance()->referral_classifier()->classify( $referrer, $utm_source, self::SITE );
		$this->assertSame( null === $expected ? null : array( 'source' => $expected[0], 'operator' => $expected[1] ), $found );
	}

	public function test_the_filter_adds_changes_and_removes_assistants(): void {
		$change = static function ( array $sources ): array {
			unset( $sources['ChatGPT'] );
			$sources['Claude']['hosts'][] = 'claude.example';
			$sources['Acme AI']           = array(
				'operator' => 'Acme',
				'hosts'    => array( 'Assistant.Acme.example', 'acme.example/ask' ),
				'utm'      => array( 'acme-ai' ),
			);
			// Not an entry: left out without a notice.
			$sources[''] = array( 'hosts' => array( 'empty.example' ) );
			$sources['broken'] = 'not a list';
			return $sources;
		};
		add_filter( Referral_Classifier::FILTER, $change );
		try {
			$classifier = new Referral_Classifier( CRAWLWATCH_MONITOR_DIR . '/data/ai-referrers.php' );
			$cases      = array(
				array( 'https://chatgpt.com/', '', null ),
				array( '', 'chatgpt.com', null ),
				array( 'https://claude.example/', '', 'Claude' ),
				array( 'https://assistant.acme.example/', '', 'Acme AI' ),
				array( 'https://acme.example/ask/1', '', 'Acme AI' ),
				array( 'https://acme.example/', '', null ),
				array( '', 'ACME-AI', 'Acme AI' ),
				array( 'https://empty.example/', '', null ),
			);
			foreach ( $cases as [ $referrer, $utm, $source ] ) {
				$this->assertSame( $source, $classifier->classify( $referrer, $utm, self::SITE )['source'] ?? null, "$referrer $utm" );
			}
			$this->assertSame( 'Acme', $classifier->classify( '', 'acme-ai', self::SITE )['operator'] ?? null );
		} finally {
			remove_filter( Referral_Classifier::FILTER, $change );
		}
	}

	/** The classifier reads the shipped file as it is, without normalising it. */
	public function test_the_shipped_assistants_are_written_as_they_are_looked_up(): void {
		$entries = require CRAWLWATCH_MONITOR_DIR . '/data/ai-referrers.php';
		$this->assertGreaterThanOrEqual( 20, count( $entries ) );
		foreach ( $entries as $name => $entry ) {
			$this->assertSame( trim( $name ), $name );
			$this->assertMatchesRegularExpression( '~^\S(.*\S)?$~', $entry['operator'] ?? '', $name );
			$this->assertNotEmpty( $entry['hosts'], $name );
			foreach ( $entry['hosts'] as $host ) {
				$this->assertMatchesRegularExpression( '~^[a-z0-9-]+(\.[a-z0-9-]+)+(/[a-z0-9_-]+)*$~', $host, $name );
			}
			foreach ( array_merge( $entry['apps'] ?? array(), $entry['utm'] ?? array() ) as $value ) {
				$this->assertMatchesRegularExpression( '~^[a-z0-9._-]+$~', $value, $name );
			}
		}
	}
}
