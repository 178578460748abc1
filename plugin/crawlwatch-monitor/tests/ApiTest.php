<?php
namespace CrawlwatchMonitor\Tests;

/**
 * Each route's answer as the dashboard reads it: member names and JSON types,
 * and the refusals with their statuses and French messages.
 */
final class ApiTest extends Test_Case {
	private const CHANGE = array( 'period1' => 'int', 'period2' => 'int', 'diff' => 'int', 'diff_percent' => 'number|null' );

	public static function shapes(): array {
		$stats = array(
			'start_date'      => 'string',
			'end_date'        => 'string',
			'total_visits'    => 'int',
			'impostor_visits' => 'int',
			'by_day'          => array( array( 'date' => 'string', 'category' => 'string', 'count' => 'int' ) ),
			'by_category'     => array( array( 'category' => 'string', 'label' => 'string', 'count' => 'int' ) ),
			'by_bot'          => array(
				array(
					'bot_name'       => 'string',
					'category'       => 'string',
					'category_label' => 'string',
					'count'          => 'int',
					'operator'       => 'string',
					'purpose'        => 'string',
					'verified_count' => 'int',
					'impostor_count' => 'int',
					'first_seen'     => 'string',
					'last_seen'      => 'string',
				),
			),
			'top_urls'        => array( array( 'url' => 'string', 'count' => 'int' ) ),
			'by_status'       => array( array( 'status_class' => 'string', 'count' => 'int' ) ),
			'top_errors'      => array( array( 'url' => 'string', 'status' => 'int', 'count' => 'int' ) ),
		);
		$today = wp_date( 'Y-m-d' );
		return array(
			'stats'      => array( '/stats', $stats ),
			// A day or two also come by hour.
			'stats of a day' => array(
				'/stats',
				$stats + array( 'by_hour' => array( array( 'hour' => 'string', 'category' => 'string', 'count' => 'int' ) ) ),
				array( 'start_date' => $today, 'end_date' => $today ),
			),
			'compare'    => array(
				'/compare',
				array(
					'period1'      => array( 'start' => 'string', 'end' => 'string', 'total' => 'int' ),
					'period2'      => array( 'start' => 'string', 'end' => 'string', 'total' => 'int' ),
					'diff'         => 'int',
					'diff_percent' => 'number|null',
					'by_category'  => array( array( 'category' => 'string', 'label' => 'string' ) + self::CHANGE ),
					'by_bot'       => array( array( 'bot_name' => 'string', 'category' => 'string', 'category_label' => 'string' ) + self::CHANGE ),
				),
			),
			'visits'     => array(
				'/visits',
				array(
					'items'       => array(
						array(
							'visited_at'     => 'string',
							'visited_at_utc' => 'string',
							'date'           => 'string',
							'bot_name'       => 'string',
							'category'       => 'string',
							'category_label' => 'string',
							'url'            => 'string',
							'status'         => 'int',
							'user_agent'     => 'string',
							'verification'   => 'string',
						),
					),
					'total'       => 'int',
					'page'        => 'int',
					'per_page'    => 'int',
					'total_pages' => 'int',
				),
			),
			'robots'     => array(
				'/robots',
				array(
					'source'   => 'string',
					'editable' => 'bool',
					'content'  => 'string',
					'bots'     => array(
						array(
							'bot_name'          => 'string',
							'token'             => 'string',
							'operator'          => 'string',
							'category'          => 'string',
							'purpose'           => 'string',
							'root'              => 'string',
							'visits'            => 'int',
							'disallowed_visits' => 'int',
							'last_seen'         => 'string|null',
							'rule'              => 'string|null',
						),
					),
				),
			),
			'database'   => array( '/database', array( 'size_mb' => 'number', 'total_rows' => 'int', 'oldest_date' => 'string', 'newest_date' => 'string', 'recording_since' => 'string' ) ),
			'months'     => array( '/months', array( 'months' => array( array( 'month' => 'string', 'count' => 'int' ) ) ) ),
			'categories' => array( '/categories', array( 'categories' => array( array( 'key' => 'string', 'label' => 'string', 'bot_count' => 'int' ) ) ) ),
		);
	}

	/** @dataProvider shapes */
	public function test_answers_have_the_published_shape( string $route, array $shape, array $query = array() ): void {
		$this->record( 'yesterday 10:00', 'Googlebot', 'seo', '/' );
		$this->record( 'today 00:30', 'GPTBot', 'geo_ai', '/feed/', 404 );
		$this->record( '-40 days', 'GPTBot', 'geo_ai', '/feed/' );
		$this->roll_up_everything();
		$this->record( 'today 00:40', 'Twitterbot', 'social', '/blog/' ); // not rolled up yet
		$this->assertShape( $shape, $this->keyed( $route, $query ), $route );
	}

	/** A read that fails makes the whole answer an error: never zeros beside real figures. */
	public function test_a_failed_read_answers_500_with_no_figures(): void {
		global $wpdb;
		$schema = \CrawlwatchMonitor\Plugin::instance()->schema();
		$this->record( 'yesterday 10:00', 'Googlebot', 'seo', '/' );
		$this->roll_up_everything();
		$this->record( 'today 00:30', 'GPTBot', 'geo_ai', '/feed/' );
		$every = array( '/stats', '/visits', '/referrals', '/compare', '/months', '/database', '/robots' );
		$cases = array(
			array( $schema->visits(), $every ),
			array( $schema->rollup_state(), $every ),
			array( $schema->daily_bots(), array( '/stats', '/referrals', '/compare', '/months', '/database', '/robots' ) ),
			array( $schema->monthly_paths(), array( '/stats' ) ),
			array( $schema->daily_referrals(), array( '/referrals' ) ),
			array( $schema->daily_checks(), array( '/stats', '/robots' ) ),
		);
		foreach ( $cases as [ $table, $routes ] ) {
			$wpdb->query( "RENAME TABLE $table TO {$table}_away" );
			try {
				foreach ( $routes as $route ) {
					$answer = $this->http( 'GET', '/wp-json' . self::NS . $route, array( 'X-Crawlwatch-API-Key' => self::key() ) );
					$this->assertRefusal( 500, $answer, 'Les statistiques du site n’ont pas pu être lues' );
					$this->assertSame( array( 'code', 'message', 'data' ), array_keys( $answer['json'] ), "$table missing, $route" );
				}
			} finally {
				$wpdb->query( "RENAME TABLE {$table}_away TO $table" );
			}
		}
		$this->assertSame( 2, $this->keyed( '/stats' )['total_visits'], 'back to figures once the table is back' );
		$this->accept_log();
	}

	public function test_ping_names_the_blog_without_a_key(): void {
		update_option( 'blogname', 'Café & "Robots"' );
		$answer = $this->http( 'GET', '/wp-json' . self::NS . '/ping' );
		update_option( 'blogname', $_ENV['CRAWLWATCH_SITE_NAME'] );
		$this->assertSame( 200, $answer['status'] );
		$this->assertSame( 'Café & "Robots"', $answer['json']['site'] );
	}

	public function test_ping_through_every_address_form_the_client_may_build(): void {
		foreach ( array( '/wp-json' . self::NS . '/ping', '//wp-json' . self::NS . '/ping', '/?rest_route=' . self::NS . '/ping' ) as $path ) {
			$answer = $this->http( 'GET', $path );
			$this->assertSame( 200, $answer['status'], $path );
			$this->assertSame( $_ENV['CRAWLWATCH_SITE_NAME'], $answer['json']['site'], $path );
		}
	}

	public function test_auth_accepts_only_the_key(): void {
		$cases = array(
			array( self::key(), true ),
			array( self::key() . 'x', false ),
			array( strtoupper( self::key() ), false ),
			array( '', false ),
		);
		foreach ( $cases as [ $key, $expected ] ) {
			$answer = $this->http( 'POST', '/wp-json' . self::NS . '/auth', array( 'Content-Type' => 'application/json' ), wp_json_encode( array( 'api_key' => $key ) ) );
			$this->assertSame( 200, $answer['status'], $answer['body'] );
			$this->assertSame( array( 'authenticated' => $expected ), $answer['json'] );
		}
	}

	public function test_keyed_routes_refuse_a_missing_or_wrong_key(): void {
		foreach ( array( '/stats', '/visits', '/compare', '/database', '/months', '/categories', '/robots' ) as $route ) {
			$this->assertRefusal( 401, $this->http( 'GET', '/wp-json' . self::NS . $route ), 'Clé API invalide' );
			$this->assertRefusal( 401, $this->http( 'GET', '/wp-json' . self::NS . $route, array( 'X-Crawlwatch-API-Key' => 'cwm_guess' ) ), 'Clé API invalide' );
			$this->setUp(); // the rate limit is tested on its own
		}
	}

	public function test_a_key_from_the_configuration_replaces_the_stored_one(): void {
		$auth = \CrawlwatchMonitor\Plugin::instance()->auth();
		$this->assertFalse( $auth->uses_constant() );
		// The constant can't be undefined again, so this runs in a child process.
		$script = sprintf(
			'define( "CRAWLWATCH_MONITOR_API_KEY", "cwm_from_config" ); $_SERVER["HTTP_HOST"] = "127.0.0.1"; require %s;
			$auth = CrawlwatchMonitor\Plugin::instance()->auth();
			echo json_encode( array( $auth->uses_constant(), $auth->check( "cwm_from_config" ), $auth->check( %s ) ) );',
			var_export( $_ENV['CRAWLWATCH_SITE_ROOT'] . '/wp-load.php', true ),
			var_export( self::key(), true )
		);
		$output = shell_exec( 'php -r ' . escapeshellarg( $script ) );
		$this->assertSame( '[true,true,false]', $output );
	}

	public function test_refusals_name_the_parameter_at_fault(): void {
		$cases = array(
			array( '/stats', array( 'start_date' => '2024-02-30' ), 'start_date' ),
			array( '/stats', array( 'end_date' => '31/01/2024' ), 'end_date' ),
			array( '/stats', array( 'start_date' => '2024-03-01', 'end_date' => '2024-02-01' ), 'start_date' ),
			array( '/stats', array( 'start_date' => '2019-01-01', 'end_date' => '2024-01-01' ), 'trop longue' ),
			array( '/compare', array( 'period1_end' => 'hier' ), 'period1_end' ),
			array( '/compare', array( 'period2_start' => '2024-05-02', 'period2_end' => '2024-05-01' ), 'period2_start' ),
			array( '/visits', array( 'per_page' => '0' ), 'per_page' ),
			array( '/visits', array( 'page' => '-1' ), 'page' ),
			array( '/visits', array( 'bot_category' => 'robots' ), 'bot_category' ),
			array( '/visits', array( 'verification' => 'genuine' ), 'verified, impostor ou unverified' ),
			array( '/visits', array( 'robots' => 'allowed' ), 'robots' ),
			array( '/robots', array( 'end_date' => 'demain' ), 'end_date' ),
		);
		foreach ( $cases as [ $route, $query, $named ] ) {
			$answer = $this->http( 'GET', '/wp-json' . self::NS . $route . '?' . http_build_query( $query ), array( 'X-Crawlwatch-API-Key' => self::key() ) );
			$this->assertRefusal( 400, $answer, $named );
		}
	}

	public function test_absent_dates_mean_the_last_thirty_days(): void {
		$today = wp_date( 'Y-m-d' );
		$stats = $this->keyed( '/stats' );
		$this->assertSame( array( gmdate( 'Y-m-d', strtotime( $today . ' -29 days' ) ), $today ), array( $stats['start_date'], $stats['end_date'] ) );
		$compare = $this->keyed( '/compare' );
		$this->assertSame(
			array( gmdate( 'Y-m-d', strtotime( $today . ' -59 days' ) ), gmdate( 'Y-m-d', strtotime( $today . ' -30 days' ) ) ),
			array( $compare['period1']['start'], $compare['period1']['end'] )
		);
	}

	/**
	 * @param mixed $shape a type name ("int", "string", "number|null"), a list
	 *                     [element shape], or an object shape (member => shape)
	 */
	private function assertShape( mixed $shape, mixed $value, string $where ): void {
		if ( is_string( $shape ) ) {
			$type = match ( true ) {
				is_int( $value ) => 'int',
				is_float( $value ) => 'number',
				is_string( $value ) => 'string',
				is_bool( $value ) => 'bool',
				null === $value => 'null',
				default => 'other',
			};
			$allowed = explode( '|', $shape );
			$ok      = in_array( $type, $allowed, true ) || ( 'int' === $type && in_array( 'number', $allowed, true ) );
			$this->assertTrue( $ok, "$where is $type, expected $shape" );
			return;
		}
		$this->assertIsArray( $value, $where );
		if ( array_is_list( $shape ) ) {
			$this->assertTrue( array_is_list( $value ), "$where is a list" );
			$this->assertNotEmpty( $value, "$where has elements to check" );
			foreach ( $value as $i => $element ) {
				$this->assertShape( $shape[0], $element, "{$where}[$i]" );
			}
			return;
		}
		$this->assertSame( array_keys( $shape ), array_keys( $value ), "members of $where" );
		foreach ( $shape as $member => $member_shape ) {
			$this->assertShape( $member_shape, $value[ $member ], "$where.$member" );
		}
	}
}
