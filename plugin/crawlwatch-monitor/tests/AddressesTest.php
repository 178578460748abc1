<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Address_Migration;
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

	/**
	 * The migration moves page sums from old addresses to new ones: the
	 * connection dropping before any of its statements neither loses nor
	 * doubles a visit, and a later run finishes the work.
	 */
	public function test_a_connection_lost_during_the_migration_loses_and_doubles_nothing(): void {
		global $wpdb;
		$schema     = Plugin::instance()->schema();
		$statements = $this->migration_statements();
		foreach ( $statements as $index => $statement ) {
			$case = self::statement_case( $index, $statement );
			$this->old_addresses();
			self::with_drop_before( $index, static fn() => Plugin::instance()->migration()->run() );
			foreach ( array( $schema->daily_paths(), $schema->monthly_paths() ) as $table ) {
				$this->assertSame( 4, (int) $wpdb->get_var( "SELECT SUM(visits) FROM $table" ), "$case: $table" );
			}
			wp_cache_flush();
			for ( $i = 0; $i < 5 && ! Plugin::instance()->migration()->run(); $i++ );
			$by_url = array_column( $wpdb->get_results( "SELECT url, SUM(visits) AS n FROM {$schema->daily_paths()} GROUP BY url ORDER BY url", ARRAY_A ), 'n', 'url' );
			$this->assertSame( array( '/?email' => '3', '/?s=neige' => '1' ), $by_url, $case );
			$this->assertSame( array( '/?email', '/?email', '/?email', '/?s=neige' ), $wpdb->get_col( "SELECT url FROM {$schema->visits()} ORDER BY id" ), $case );
			$this->accept_log();
		}
	}

	/** What one run of the migration sends to the database, in order. */
	private function migration_statements(): array {
		$this->old_addresses();
		$statements = self::statements_of( fn() => $this->assertTrue( Plugin::instance()->migration()->run() ) );
		$this->assertGreaterThan( 8, count( $statements ) );
		return $statements;
	}

	/** Four visits with values a former release kept, folded into the sums; the migration started. */
	private function old_addresses(): void {
		$this->clear_visits();
		foreach ( array( '/?email=a%40x', '/?email=b%40x', '/?email', '/?s=neige' ) as $i => $url ) {
			$this->record( ( $i % 2 ? '-1 day' : 'today' ) . ' 10:00', 'Googlebot', 'seo', $url );
		}
		$this->roll_up_everything();
		Address_Migration::start();
		wp_unschedule_hook( Address_Migration::HOOK );
		wp_cache_flush();
	}

	public function test_slash_alone_is_refused_as_an_ignored_path(): void {
		$settings = Plugin::instance()->settings();
		$this->assertSame( array( '/', 'pas-de-barre', 'mauvais nom!' ), $settings->save( 90, "/\n/wp-json/\npas-de-barre", "utm_source\nmauvais nom!" ) );
		$this->assertSame( array( '/wp-json/' ), $settings->ignored_paths() );
		$this->assertSame( array( 'utm_source' ), $settings->kept_query_values() );
		$this->assertFalse( $settings->is_ignored( '/guide/' ), 'recording goes on' );
	}
}
