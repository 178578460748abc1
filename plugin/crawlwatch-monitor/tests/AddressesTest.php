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
	 * The migration moves page sums from old addresses to new ones, in every
	 * table that keeps addresses: the connection dropping before any of its
	 * statements neither loses nor doubles a visit, and a later run finishes
	 * the work.
	 */
	public function test_a_connection_lost_during_the_migration_loses_and_doubles_nothing(): void {
		global $wpdb;
		$schema     = Plugin::instance()->schema();
		$statements = $this->migration_statements();
		$visits     = array( '/?email' => 3, '/?s=neige' => 1 );
		$errors     = array( '/?email' => 2 );
		$migrated   = array(
			$schema->daily_paths()       => $visits,
			$schema->monthly_paths()     => $visits,
			$schema->daily_bot_paths()   => $visits,
			$schema->monthly_bot_paths() => $visits,
			$schema->daily_errors()      => $errors,
			$schema->monthly_errors()    => $errors,
		);
		foreach ( $statements as $index => $statement ) {
			$case = self::statement_case( $index, $statement );
			$this->old_addresses();
			self::with_drop_before( $index, static fn() => Plugin::instance()->migration()->run() );
			foreach ( $migrated as $table => $by_url ) {
				$this->assertSame( array_sum( $by_url ), (int) $wpdb->get_var( "SELECT SUM(visits) FROM $table" ), "$case: $table" );
			}
			wp_cache_flush();
			for ( $i = 0; $i < 5 && ! Plugin::instance()->migration()->run(); $i++ );
			foreach ( $migrated as $table => $by_url ) {
				$found = $wpdb->get_results( "SELECT url, SUM(visits) AS n FROM $table GROUP BY url ORDER BY url", ARRAY_A );
				$this->assertSame( $by_url, array_map( 'intval', array_column( $found, 'n', 'url' ) ), "$case: $table" );
			}
			$this->assertSame( array( '/?email', '/?email', '/?email', '/?s=neige' ), $wpdb->get_col( "SELECT url FROM {$schema->visits()} ORDER BY id" ), $case );
			$this->accept_log();
		}
	}

	/** More sum rows than one slice takes: the walk goes on from each slice's last key. */
	public function test_the_migration_walks_every_sum_row_slice_after_slice(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		// 2,500 pages over two days and two bots, each with a value to drop; one in five answered 404.
		$wpdb->query(
			"INSERT INTO {$schema->visits()} (visited_at, day, bot_name, category, url, status)
			SELECT CONCAT(CURDATE() - INTERVAL seq % 2 DAY, ' 10:00:00'), CURDATE() - INTERVAL seq % 2 DAY, IF(seq % 3 = 0, 'GPTBot', 'Googlebot'), 'seo',
				CONCAT('/p', seq DIV 2, '/?email=', seq), IF(seq % 5 = 0, 404, 200)
			FROM seq_0_to_4999"
		);
		$this->roll_up_everything();
		$before = array_map( static fn( $table ) => (int) $wpdb->get_var( "SELECT SUM(visits) FROM $table" ), $this->page_tables() );
		Address_Migration::start();
		wp_unschedule_hook( Address_Migration::HOOK );
		for ( $i = 0; $i < 10 && ! Plugin::instance()->migration()->run(); $i++ );
		wp_unschedule_hook( Address_Migration::HOOK );
		$this->assertFalse( get_option( Address_Migration::OPTION ), 'finished' );
		foreach ( $this->page_tables() as $i => $table ) {
			$this->assertSame( '0', $wpdb->get_var( "SELECT COUNT(*) FROM $table WHERE url LIKE '%email=%'" ), $table );
			$this->assertSame( $before[ $i ], (int) $wpdb->get_var( "SELECT SUM(visits) FROM $table" ), $table );
		}
		$this->assertSame( '2500', $wpdb->get_var( "SELECT COUNT(DISTINCT url) FROM {$schema->monthly_paths()}" ) );
	}

	private function page_tables(): array {
		$schema = Plugin::instance()->schema();
		return array( $schema->daily_paths(), $schema->monthly_paths(), $schema->daily_bot_paths(), $schema->monthly_bot_paths(), $schema->daily_errors(), $schema->monthly_errors() );
	}

	/** What one run of the migration sends to the database, in order. */
	private function migration_statements(): array {
		$this->old_addresses();
		$statements = self::statements_of( fn() => $this->assertTrue( Plugin::instance()->migration()->run() ) );
		$this->assertGreaterThan( 8, count( $statements ) );
		return $statements;
	}

	/**
	 * Four visits with values a former release kept (the two with an address
	 * answered 404), folded into the sums; the migration started.
	 */
	private function old_addresses(): void {
		$this->clear_visits();
		foreach ( array( '/?email=a%40x', '/?email=b%40x', '/?email', '/?s=neige' ) as $i => $url ) {
			$this->record( ( $i % 2 ? '-1 day' : 'today' ) . ' 10:00', 'Googlebot', 'seo', $url, $i < 2 ? 404 : 200 );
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
