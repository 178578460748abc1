<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Query_Values;
use CrawlwatchMonitor\Settings;

/**
 * Addresses are stored as requested (without the slashes WordPress adds to
 * $_SERVER), with their query values only where they can't name a person.
 */
final class AddressesTest extends Test_Case {
	protected function tearDown(): void {
		Plugin::instance()->settings()->save( Settings::DEFAULT_RETENTION, '' );
		parent::tearDown();
	}

	public static function rule_cases(): array {
		return array(
			'no query'                  => array( '/guide/', '/guide/' ),
			'a search'                  => array( '/?s=robots', '/?s=robots' ),
			'a person in the query'     => array( '/?newsletter=unsubscribe&email=jane.doe%40example.com&token=9f2c', '/?newsletter&email&token' ),
			'WordPress\'s own kept'     => array( '/?p=5&page_id=2&cat=3&tag=x&paged=2&feed=rss2&post_type=page&author=1&m=202401', '/?p=5&page_id=2&cat=3&tag=x&paged=2&feed=rss2&post_type=page&author=1&m=202401' ),
			'mixed, order kept'         => array( "/?utm_source=fb&s=l'ete&ref=jane", "/?utm_source&s=l'ete&ref" ),
			'an owner\'s name kept'     => array( '/?utm_campaign=hiver&utm_medium=mail', '/?utm_campaign=hiver&utm_medium' ),
			'encoded and array names'   => array( '/?post%5Ftype=page&post_type[]=post&email[]=a', '/?post%5Ftype=page&post_type[]=post&email[]' ),
			'empty pairs and names'     => array( '/?&&=x&a=1&', '/?a' ),
			'an empty query'            => array( '/page/?', '/page/' ),
			'a name without a value'    => array( '/?amp', '/?amp' ),
			'core REST and sitemaps'    => array( '/?rest_route=/wp/v2/posts&sitemap=posts&key=x', '/?rest_route=/wp/v2/posts&sitemap=posts&key' ),
		);
	}

	/** @dataProvider rule_cases */
	public function test_the_query_rule( string $url, string $expected ): void {
		$rule = new Query_Values( array( 'utm_campaign' ) );
		$this->assertSame( $expected, $rule->apply( $url ) );
		$this->assertSame( $expected, $rule->apply( $expected ), 'the rule is its own fixed point' );
	}

	/** Over HTTP, as a crawler sends them: stored and published as requested, values dropped. */
	public function test_addresses_are_stored_as_requested_without_personal_values(): void {
		Plugin::instance()->settings()->save( 90, "/l'hiver/\n/a\\b/", 'utm_source' );
		$sent = array(
			"/?s=l'ete"                                                        => "/?s=l'ete",
			'/?s=l%27ete'                                                      => '/?s=l%27ete',
			'/?s=%22quoted%22'                                                 => '/?s=%22quoted%22',
			'/?s=a\\b&x=\\'                                                    => '/?s=a\\b&x',
			'/?newsletter=unsubscribe&email=jane.doe%40example.com&token=9f2c' => '/?newsletter&email&token',
			'/?utm_source=fb&utm_medium=social'                                => '/?utm_source=fb&utm_medium',
			"/l'hiver/neige/"                                                  => null, // ignored, quote and all
			'/a\\b/c'                                                          => null,
		);
		foreach ( array_keys( $sent ) as $path ) {
			$this->http( 'GET', $path, array( 'User-Agent' => self::GOOGLEBOT ) );
		}
		$stored = array_column( $this->keyed( '/visits', array( 'per_page' => '50' ) )['items'], 'url' );
		$this->assertEqualsCanonicalizing( array_values( array_filter( $sent ) ), $stored );
		$this->assertStringNotContainsString( 'jane', implode( ' ', array_column( $this->keyed( '/stats' )['top_urls'], 'url' ) ) );
	}

	public function test_slash_alone_is_refused_as_an_ignored_path(): void {
		$settings = Plugin::instance()->settings();
		$this->assertSame( array( '/', 'pas-de-barre', 'mauvais nom!' ), $settings->save( 90, "/\n/wp-json/\npas-de-barre", "utm_source\nmauvais nom!" ) );
		$this->assertSame( array( '/wp-json/' ), $settings->ignored_paths() );
		$this->assertSame( array( 'utm_source' ), $settings->kept_query_values() );
		$this->assertFalse( $settings->is_ignored( '/guide/' ), 'recording goes on' );
	}
}
