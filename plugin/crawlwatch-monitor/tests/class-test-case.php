<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Rest_Controller;
use CrawlwatchMonitor\Visit_Store;
use PHPUnit\Framework\TestCase;

/**
 * What the official WordPress test library would give us, reduced to what we
 * use: the live site in process, HTTP requests to it, an empty data set per
 * test, and a failing test whenever the site wrote anything to debug.log
 * (WP_DEBUG is on, so every notice and deprecation lands there).
 */
abstract class Test_Case extends TestCase {
	protected const NS = '/' . Rest_Controller::NAMESPACE;
	protected const GOOGLEBOT = 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)';
	protected const FIREFOX = 'Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0';

	/**
	 * Days of visits for the tests of sums read by month and by day: month
	 * edges, a whole month, and a few in between; and ranges cut anywhere.
	 */
	protected const MONTH_EDGE_DAYS = array( '2026-01-31', '2026-02-01', '2026-02-14', '2026-02-28', '2026-03-01', '2026-03-02', '2026-03-31', '2026-04-01', '2026-04-15' );

	protected const MONTH_EDGE_RANGES = array(
		'inside one month'              => array( '2026-02-02', '2026-02-27' ),
		'across one month\'s end'       => array( '2026-01-31', '2026-02-01' ),
		'whole months only'             => array( '2026-02-01', '2026-03-31' ),
		'partial, whole, partial'       => array( '2026-01-31', '2026-04-01' ),
		'from a 1st to a mid-month day' => array( '2026-02-01', '2026-04-14' ),
		'from mid-month to a month end' => array( '2026-02-14', '2026-03-31' ),
		'everything'                    => array( '2025-12-01', '2026-04-30' ),
		// A month cut by the range whose other days hold nothing is read whole.
		'nothing before, in a month'    => array( '2026-01-15', '2026-02-10' ),
		'nothing after, in a month'     => array( '2026-03-02', '2026-04-20' ),
		'nothing around, in a month'    => array( '2026-01-20', '2026-01-31' ),
	);

	private int $log_size = 0;
	private ?string $cookies = null;

	protected function setUp(): void {
		parent::setUp();
		// Other processes (the web server) change options this process has cached.
		wp_cache_flush();
		$this->clear_visits();
		Plugin::instance()->limiter()->reset();
		clearstatcache();
		$this->log_size = (int) @filesize( $_ENV['CRAWLWATCH_DEBUG_LOG'] );
	}

	protected function tearDown(): void {
		if ( null !== $this->cookies ) {
			@unlink( $this->cookies );
			$this->cookies = null;
		}
		clearstatcache();
		$log = (string) file_get_contents( $_ENV['CRAWLWATCH_DEBUG_LOG'], false, null, $this->log_size );
		// WordPress 6.1's network code declares a function PHP 8.2 deprecates:
		// every request of a network logs it, whatever the plugins.
		$log = (string) preg_replace( '/^\[[^\]]+\] PHP Deprecated:  Optional parameter \$meta declared before required parameter \$signup_id .*\/wp-includes\/ms-functions\.php on line \d+\n/m', '', $log );
		$this->assertSame( '', $log, 'The site wrote to debug.log during the test' );
		parent::tearDown();
	}

	/**
	 * Lines logged so far are expected (a test that breaks the database on
	 * purpose makes WordPress log its errors): only later ones fail the test.
	 */
	protected function accept_log(): void {
		clearstatcache();
		$this->log_size = (int) @filesize( $_ENV['CRAWLWATCH_DEBUG_LOG'] );
	}

	/**
	 * Kills $wpdb's connection from a second one, as a database restart or a
	 * failover would: its next statement meets "server has gone away".
	 */
	protected static function drop_connection(): void {
		// A new one each time: a test may have restarted the server since.
		$killer = new \mysqli( 'localhost', $_ENV['CRAWLWATCH_DB_USER'], $_ENV['CRAWLWATCH_DB_PASSWORD'], $_ENV['CRAWLWATCH_DB_NAME'], 0, $_ENV['CRAWLWATCH_DB_SOCKET'] );
		$victim = (int) $GLOBALS['wpdb']->dbh->thread_id;
		$killer->query( 'KILL CONNECTION ' . $victim );
		// Until the server has closed it: a statement sent sooner may meet
		// "connection was killed" instead, which WordPress doesn't retry.
		for ( $i = 0; $i < 200; $i++ ) {
			$left = $killer->query( 'SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ' . $victim );
			if ( '0' === (string) $left->fetch_row()[0] ) {
				break;
			}
			usleep( 10000 );
		}
		$killer->close();
	}

	/** The statements $work sends to the database, in order. */
	protected static function statements_of( callable $work ): array {
		$statements = array();
		$log        = static function ( $query ) use ( &$statements ) {
			$statements[] = $query;
			return $query;
		};
		add_filter( 'query', $log );
		try {
			$work();
		} finally {
			remove_filter( 'query', $log );
		}
		return $statements;
	}

	/** Runs $work with the connection dropped just before its statement number $index. */
	protected static function with_drop_before( int $index, callable $work ): void {
		$seen = -1;
		$drop = static function ( $query ) use ( &$seen, $index ) {
			if ( ++$seen === $index ) {
				self::drop_connection();
			}
			return $query;
		};
		add_filter( 'query', $drop );
		try {
			$work();
		} finally {
			remove_filter( 'query', $drop );
		}
	}

	/** A statement named in a failure message: its start, on one line. */
	protected static function statement_case( int $index, string $statement ): string {
		return "drop before statement $index: " . substr( preg_replace( '/\s+/', ' ', $statement ), 0, 60 );
	}

	protected static function key(): string {
		return $_ENV['CRAWLWATCH_API_KEY'];
	}

	protected function clear_visits(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		foreach ( $schema->tables() as $table ) {
			$wpdb->query( "TRUNCATE TABLE $table" );
		}
		$wpdb->query( "INSERT INTO {$schema->rollup_state()} (id) VALUES (1)" );
		delete_option( Visit_Store::PURGED_OPTION );
	}

	/** A store whose rollup needs no settling time, to fold everything now. */
	protected function roll_up_everything(): void {
		$store = new Visit_Store( Plugin::instance()->schema(), 0 );
		$store->rollup( true ); // notes the highest id
		$store->rollup( true ); // folds up to it
		wp_cache_flush();
	}

	/**
	 * The site's calendar day for a relative time ("-100 days"), counted in
	 * the site's zone: 24-hour steps back from now land on another day
	 * across a change of summer time.
	 */
	protected static function local_day( string $relative = 'today' ): string {
		return ( new \DateTimeImmutable( $relative, wp_timezone() ) )->format( 'Y-m-d' );
	}

	/** @param array $about user_agent, purpose, verification, disallowed, catalogue_version */
	protected function record( string $local_time, string $bot, string $category, string $url, int $status = 200, array $about = array() ): void {
		$time = ( new \DateTimeImmutable( $local_time, wp_timezone() ) )->getTimestamp();
		$this->assertTrue( Plugin::instance()->store()->record( $time, $bot, $category, $url, $status, wp_timezone(), $about ) );
	}

	/**
	 * Each daily sum holds exactly what the raw rows up to the rollup's mark
	 * add up to: visits per bot and per page (daily and monthly), the
	 * verified, impostor and disallowed visits per bot, and the answer sums;
	 * each bot's first and last day are those of its daily sums.
	 */
	protected function assertSumsMatchRawRows( string $what ): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		$done   = (int) $wpdb->get_var( "SELECT done FROM {$schema->rollup_state()} WHERE id = 1" );
		$rows   = $wpdb->prepare( "FROM {$schema->visits()} WHERE id <= %d", $done );
		$pairs  = array(
			'bots'    => array(
				"SELECT day, bot_name, category, COUNT(*) AS n $rows GROUP BY day, bot_name, category",
				"SELECT day, bot_name, category, visits AS n FROM {$schema->daily_bots()}",
			),
			'checks'  => array(
				"SELECT day, bot_name, category, SUM(verification = 'verified') AS v, SUM(verification = 'impostor') AS i, SUM(disallowed) AS d $rows GROUP BY day, bot_name, category HAVING v + i + d > 0",
				"SELECT day, bot_name, category, verified AS v, impostor AS i, disallowed AS d FROM {$schema->daily_checks()}",
			),
			'pages'   => array(
				"SELECT day, url, COUNT(*) AS n $rows GROUP BY day, url",
				"SELECT day, url, visits AS n FROM {$schema->daily_paths()}",
			),
			'months'  => array(
				"SELECT DATE_FORMAT(day, '%Y-%m-01') AS month, url, COUNT(*) AS n $rows GROUP BY month, url",
				"SELECT month, url, visits AS n FROM {$schema->monthly_paths()}",
			),
		) + $this->answer_sum_pairs( $rows );
		foreach ( $pairs as $sum => [ $from_raw, $stored ] ) {
			$this->assertEqualsCanonicalizing( $wpdb->get_results( $from_raw, ARRAY_A ), $wpdb->get_results( $stored, ARRAY_A ), "$what: $sum" );
		}
		$this->assertBotDaysMatchDailySums( $what );
	}

	/**
	 * The answer sums and what the raw rows of $rows ("FROM … WHERE …") add
	 * up to for each: visits per status class, each bot's pages with their
	 * status and the pages answered 4xx or 5xx, by day and by month.
	 *
	 * @return array<string, string[]> name => [query on the raw rows, query on the sums]
	 */
	protected function answer_sum_pairs( string $rows ): array {
		$schema = Plugin::instance()->schema();
		$month  = "DATE_FORMAT(day, '%Y-%m-01')";
		$errors = "$rows AND status >= 400";
		return array(
			'statuses'     => array(
				"SELECT day, status DIV 100 AS c, COUNT(*) AS n $rows GROUP BY day, c",
				"SELECT day, status_class AS c, visits AS n FROM {$schema->daily_statuses()}",
			),
			'bot pages'    => array(
				"SELECT bot_name, day, url, status, COUNT(*) AS n $rows GROUP BY bot_name, day, url, status",
				"SELECT bot_name, day, url, status, visits AS n FROM {$schema->daily_bot_paths()}",
			),
			'bot months'   => array(
				"SELECT bot_name, $month AS month, url, status, COUNT(*) AS n $rows GROUP BY bot_name, month, url, status",
				"SELECT bot_name, month, url, status, visits AS n FROM {$schema->monthly_bot_paths()}",
			),
			'errors'       => array(
				"SELECT day, url, status, COUNT(*) AS n $errors GROUP BY day, url, status",
				"SELECT day, url, status, visits AS n FROM {$schema->daily_errors()}",
			),
			'error months' => array(
				"SELECT $month AS month, url, status, COUNT(*) AS n $errors GROUP BY month, url, status",
				"SELECT month, url, status, visits AS n FROM {$schema->monthly_errors()}",
			),
		);
	}

	/** Each bot's first and last day are those of its daily sums, which keep every day folded. */
	protected function assertBotDaysMatchDailySums( string $what ): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		$this->assertSame(
			$wpdb->get_results( "SELECT bot_name, MIN(day) AS f, MAX(day) AS l FROM {$schema->daily_bots()} GROUP BY bot_name ORDER BY bot_name", ARRAY_A ),
			$wpdb->get_results( "SELECT bot_name, first_seen AS f, last_seen AS l FROM {$schema->bots_seen()} ORDER BY bot_name", ARRAY_A ),
			"$what: the bots' days"
		);
	}

	protected function raw_rows(): int {
		global $wpdb;
		return (int) $wpdb->get_var( 'SELECT COUNT(*) FROM ' . Plugin::instance()->schema()->visits() );
	}

	/** A request through WordPress's REST server, in this process. */
	protected function rest( string $method, string $route, array $query = array(), array $headers = array(), ?string $body = null ): \WP_REST_Response {
		$request = new \WP_REST_Request( $method, $route );
		$request->set_query_params( $query );
		foreach ( $headers as $name => $value ) {
			$request->set_header( $name, $value );
		}
		if ( null !== $body ) {
			$request->set_header( 'Content-Type', 'application/json' );
			$request->set_body( $body );
		}
		return rest_get_server()->dispatch( $request );
	}

	protected function keyed( string $route, array $query = array() ): array {
		$response = $this->rest( 'GET', self::NS . $route, $query, array( 'X-Crawlwatch-API-Key' => self::key() ) );
		$this->assertSame( 200, $response->get_status(), wp_json_encode( $response->get_data() ) );
		// As the client will see it: through JSON.
		return json_decode( wp_json_encode( $response->get_data() ), true );
	}

	/**
	 * A real HTTP request to the site. $path starts with "/".
	 *
	 * @return array{status: int, headers: array<string, string>, body: string, json: mixed}
	 */
	protected function http( string $method, string $path, array $headers = array(), ?string $body = null ): array {
		$curl = curl_init( $_ENV['CRAWLWATCH_SITE_URL'] . $path );
		$received = array();
		$lines    = array();
		foreach ( $headers as $name => $value ) {
			$lines[] = $name . ': ' . $value;
		}
		curl_setopt_array(
			$curl,
			array(
				CURLOPT_CUSTOMREQUEST  => $method,
				CURLOPT_RETURNTRANSFER => true,
				CURLOPT_HTTPHEADER     => $lines,
				CURLOPT_TIMEOUT        => 30,
				CURLOPT_NOBODY         => 'HEAD' === $method,
				CURLOPT_HEADERFUNCTION => static function ( $handle, $line ) use ( &$received ) {
					$parts = explode( ':', $line, 2 );
					if ( 2 === count( $parts ) ) {
						$received[ strtolower( trim( $parts[0] ) ) ] = trim( $parts[1] );
					}
					return strlen( $line );
				},
			)
		);
		if ( null !== $body ) {
			curl_setopt( $curl, CURLOPT_POSTFIELDS, $body );
		}
		$text = curl_exec( $curl );
		$this->assertIsString( $text, curl_error( $curl ) );
		$status = curl_getinfo( $curl, CURLINFO_RESPONSE_CODE );
		curl_close( $curl );
		return array(
			'status'  => (int) $status,
			'headers' => $received,
			'body'    => $text,
			'json'    => json_decode( $text, true ),
		);
	}

	/** Logs the fixture's administrator in, for browse(). */
	protected function log_in(): void {
		$this->cookies = (string) tempnam( sys_get_temp_dir(), 'cw-cookies' );
		$login         = $this->browse( 'POST', '/wp-login.php', http_build_query( array( 'log' => $_ENV['CRAWLWATCH_ADMIN_USER'], 'pwd' => $_ENV['CRAWLWATCH_ADMIN_PASSWORD'] ) ) );
		$this->assertSame( 302, $login['status'], 'logged in' );
	}

	/**
	 * A request as the logged-in administrator's browser sends it; $path
	 * starts with "/" (on the site) or is a whole address.
	 *
	 * @return array{status: int, body: string}
	 */
	protected function browse( string $method, string $path, ?string $form = null ): array {
		$curl = curl_init( ( str_starts_with( $path, 'http' ) ? '' : $_ENV['CRAWLWATCH_SITE_URL'] ) . $path );
		curl_setopt_array(
			$curl,
			array(
				CURLOPT_CUSTOMREQUEST  => $method,
				CURLOPT_RETURNTRANSFER => true,
				CURLOPT_COOKIEJAR      => $this->cookies,
				CURLOPT_COOKIEFILE     => $this->cookies,
				CURLOPT_COOKIE         => 'wordpress_test_cookie=WP%20Cookie%20check',
				CURLOPT_REFERER        => $_ENV['CRAWLWATCH_SITE_URL'] . '/wp-admin/',
				CURLOPT_USERAGENT      => self::FIREFOX,
				CURLOPT_TIMEOUT        => 30,
			)
		);
		if ( null !== $form ) {
			curl_setopt( $curl, CURLOPT_POSTFIELDS, $form );
		}
		$body = curl_exec( $curl );
		$this->assertIsString( $body, curl_error( $curl ) );
		$status = (int) curl_getinfo( $curl, CURLINFO_RESPONSE_CODE );
		curl_close( $curl );
		return array( 'status' => $status, 'body' => $body );
	}

	/** Asserts a refusal as the dashboard reads it: JSON with a French message. */
	protected function assertRefusal( int $status, array $answer, string $message_part = '' ): void {
		$this->assertSame( $status, $answer['status'], $answer['body'] );
		$this->assertStringStartsWith( 'application/json', $answer['headers']['content-type'] ?? '', $answer['body'] );
		$this->assertIsArray( $answer['json'], $answer['body'] );
		$this->assertIsString( $answer['json']['message'] ?? null );
		$this->assertNotSame( '', $answer['json']['message'] );
		if ( '' !== $message_part ) {
			$this->assertStringContainsString( $message_part, $answer['json']['message'] );
		}
	}
}
