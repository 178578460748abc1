<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Robots_Policy;

/**
 * For the tests of the robots.txt rules: each starts and ends with no rule
 * of ours, no history, the dashboard not allowed to change them, no
 * robots.txt file, no other plugin's groups and a public site.
 */
abstract class Robots_Test_Case extends Test_Case {
	protected const GPTBOT = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)';

	protected function setUp(): void {
		parent::setUp();
		$this->reset_robots();
	}

	protected function tearDown(): void {
		$this->reset_robots();
		parent::tearDown();
	}

	/** Another plugin's robots_txt filter appends this (see the fixture's crawlwatch-test-robots.php). */
	protected function other_plugin_writes( string $text ): void {
		update_option( 'crawlwatch_test_robots_extra', $text );
	}

	protected function write_robots_file( string $content ): void {
		$this->assertNotFalse( file_put_contents( $this->robots_file(), $content ) );
	}

	protected function robots_file(): string {
		return $_ENV['CRAWLWATCH_SITE_ROOT'] . '/robots.txt';
	}

	private function reset_robots(): void {
		@unlink( $this->robots_file() );
		update_option( Robots_Policy::RULES_OPTION, array(), true );
		foreach ( array( Robots_Policy::HISTORY_OPTION, Robots_Policy::REMOTE_OPTION, 'crawlwatch_test_robots_extra', 'crawlwatch_test_remote_constant' ) as $option ) {
			delete_option( $option );
		}
		update_option( 'blog_public', '1' );
		wp_cache_flush();
	}
}
