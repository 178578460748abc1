<?php
namespace CrawlwatchMonitor\Tests;

/**
 * A known mix of requests sent to the site's front end over HTTP, then read
 * back through the API: exactly the crawler visits, on the right local days.
 */
final class FiguresTest extends Test_Case {
	private const GPTBOT   = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)';
	private const FACEBOOK = 'facebookexternalhit/1.1 (+http://www.facebook.com/externalhit_uatext.php)';
	private const CHROME   = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36';

	private string $today;
	private string $yesterday;

	protected function setUp(): void {
		parent::setUp();
		$zone            = wp_timezone();
		$this->today     = ( new \DateTimeImmutable( 'now', $zone ) )->format( 'Y-m-d' );
		$this->yesterday = ( new \DateTimeImmutable( 'yesterday', $zone ) )->format( 'Y-m-d' );
		$midnight        = ( new \DateTimeImmutable( $this->today . ' 00:00:00', $zone ) )->getTimestamp();

		// [User-Agent, path, expected status, moment (null: now)]
		$requests = array(
			array( self::GOOGLEBOT, '/', 200, null ),
			array( self::GOOGLEBOT, '/guide-des-robots/', 200, null ),
			array( self::GOOGLEBOT, '/page-disparue/', 404, null ),
			array( self::GOOGLEBOT, '/robots.txt', 200, null ),
			array( self::GOOGLEBOT, '/contact', 301, null ), // canonical redirect to /contact/
			array( self::GPTBOT, '/guide-des-robots/', 200, null ),
			array( self::GPTBOT, '/feed/', 200, null ),
			array( self::GPTBOT, '/wp-sitemap.xml', 200, null ),
			array( self::FACEBOOK, '/guide-des-robots/?utm_source=fb', 200, null ),
			array( 'curl/8.5.0', '/wp-json/wp/v2/posts', 200, null ),
			// Local midnight, Europe/Paris: one second before is yesterday.
			array( self::GOOGLEBOT, '/', 200, $midnight - 1 ),
			array( self::GPTBOT, '/a-propos/', 200, $midnight ),
			// Never recorded: people, the plugin's own API, login, cron, admin.
			array( self::FIREFOX, '/', 200, null ),
			array( self::CHROME, '/guide-des-robots/', 200, null ),
			array( self::CHROME, '/page-disparue/', 404, null ),
			array( self::GOOGLEBOT, '/wp-json/crawlwatch-monitor/v1/ping', 200, null ),
			// (A plain GET of wp-login.php makes WordPress 6.1 itself log a PHP 8.2 deprecation.)
			array( self::GOOGLEBOT, '/wp-login.php?action=lostpassword', 200, null ),
			array( self::GOOGLEBOT, '/wp-cron.php', 200, null ),
			array( self::GOOGLEBOT, '/wp-admin/', 302, null ),
		);
		// wp-cron.php then finds cron running and stops, instead of running the
		// site's own tasks (whose loopback requests would be crawler visits).
		set_transient( 'doing_cron', sprintf( '%.22F', microtime( true ) ), 60 );
		foreach ( $requests as [ $agent, $path, $status, $moment ] ) {
			$headers = array( 'User-Agent' => $agent );
			if ( null !== $moment ) {
				$headers['X-Crawlwatch-Test-Time'] = (string) $moment;
			}
			$this->assertSame( $status, $this->http( 'GET', $path, $headers )['status'], $path );
		}
	}

	public function test_stats_report_exactly_the_crawler_visits_per_local_day(): void {
		// Sent from 127.0.0.1, no address of their operators: each crawler
		// whose operator publishes its ranges is an impostor.
		$expected = array(
			'total_visits'    => 12,
			'impostor_visits' => 11,
			'by_day'          => array(
				array( 'date' => $this->yesterday, 'category' => 'seo', 'count' => 1 ),
				array( 'date' => $this->today, 'category' => 'seo', 'count' => 5 ),
				array( 'date' => $this->today, 'category' => 'geo_ai', 'count' => 4 ),
				array( 'date' => $this->today, 'category' => 'social', 'count' => 1 ),
				array( 'date' => $this->today, 'category' => 'other', 'count' => 1 ),
			),
			'by_category'     => array(
				array( 'category' => 'seo', 'label' => 'SEO', 'count' => 6 ),
				array( 'category' => 'geo_ai', 'label' => 'GEO / IA', 'count' => 4 ),
				array( 'category' => 'social', 'label' => 'Réseaux sociaux', 'count' => 1 ),
				array( 'category' => 'other', 'label' => 'Autres', 'count' => 1 ),
			),
			'by_bot'          => array(
				array( 'bot_name' => 'Googlebot', 'category' => 'seo', 'category_label' => 'SEO', 'count' => 6, 'operator' => 'Google', 'purpose' => 'search', 'verified_count' => 0, 'impostor_count' => 6, 'first_seen' => $this->yesterday, 'last_seen' => $this->today ),
				array( 'bot_name' => 'GPTBot', 'category' => 'geo_ai', 'category_label' => 'GEO / IA', 'count' => 4, 'operator' => 'OpenAI', 'purpose' => 'ai_training', 'verified_count' => 0, 'impostor_count' => 4, 'first_seen' => $this->today, 'last_seen' => $this->today ),
				array( 'bot_name' => 'curl', 'category' => 'other', 'category_label' => 'Autres', 'count' => 1, 'operator' => '', 'purpose' => 'library', 'verified_count' => 0, 'impostor_count' => 0, 'first_seen' => $this->today, 'last_seen' => $this->today ),
				array( 'bot_name' => 'facebookexternalhit', 'category' => 'social', 'category_label' => 'Réseaux sociaux', 'count' => 1, 'operator' => 'Meta', 'purpose' => 'preview', 'verified_count' => 0, 'impostor_count' => 1, 'first_seen' => $this->today, 'last_seen' => $this->today ),
			),
			'top_urls'        => array(
				array( 'url' => '/', 'count' => 2 ),
				array( 'url' => '/guide-des-robots/', 'count' => 2 ),
				array( 'url' => '/a-propos/', 'count' => 1 ),
				array( 'url' => '/contact', 'count' => 1 ),
				array( 'url' => '/feed/', 'count' => 1 ),
				array( 'url' => '/guide-des-robots/?utm_source', 'count' => 1 ), // the value is not kept
				array( 'url' => '/page-disparue/', 'count' => 1 ),
				array( 'url' => '/robots.txt', 'count' => 1 ),
				array( 'url' => '/wp-json/wp/v2/posts', 'count' => 1 ),
				array( 'url' => '/wp-sitemap.xml', 'count' => 1 ),
			),
			'by_status'       => array(
				array( 'status_class' => '2xx', 'count' => 10 ),
				array( 'status_class' => '3xx', 'count' => 1 ),
				array( 'status_class' => '4xx', 'count' => 1 ),
				array( 'status_class' => '5xx', 'count' => 0 ),
			),
			'top_errors'      => array( array( 'url' => '/page-disparue/', 'status' => 404, 'count' => 1 ) ),
		);
		$query = '?start_date=' . $this->yesterday . '&end_date=' . $this->today;
		$fresh = $this->api( '/stats' . $query );
		$this->assertSame( $expected, array_diff_key( $fresh, array_flip( array( 'start_date', 'end_date', 'by_hour' ) ) ) );
		// The two days by hour: the second before midnight in yesterday's last hour, and as many visits as by day.
		$this->assertSame( array( 'hour' => $this->yesterday . ' 23:00', 'category' => 'seo', 'count' => 1 ), $fresh['by_hour'][0] );
		$hours = array();
		foreach ( $fresh['by_hour'] as $hour ) {
			$key           = substr( $hour['hour'], 0, 10 ) . ' ' . $hour['category'];
			$hours[ $key ] = ( $hours[ $key ] ?? 0 ) + $hour['count'];
		}
		foreach ( $fresh['by_day'] as $day ) {
			$this->assertSame( $day['count'], $hours[ $day['date'] . ' ' . $day['category'] ] ?? 0, $day['date'] . ' ' . $day['category'] );
		}

		// The same figures once folded into the daily tables, and half folded.
		$this->roll_up_everything();
		$this->assertSame( $fresh, $this->api( '/stats' . $query ) );
		$this->http( 'GET', '/feed/', array( 'User-Agent' => self::GPTBOT ) );
		$after = $this->api( '/stats' . $query );
		$this->assertSame( 13, $after['total_visits'] );
		$this->assertContains( array( 'url' => '/feed/', 'count' => 2 ), $after['top_urls'] );

		$today_only = $this->api( '/stats?start_date=' . $this->today . '&end_date=' . $this->today );
		$this->assertSame( 12, $today_only['total_visits'], 'the visit a second before midnight belongs to yesterday' );

		// One bot's record: its figures alone, its days over everything recorded.
		$googlebot = $this->api( '/stats?start_date=' . $this->today . '&end_date=' . $this->today . '&bot=Googlebot' );
		$this->assertSame( 5, $googlebot['total_visits'] );
		$this->assertSame( array( array( 'date' => $this->today, 'category' => 'seo', 'count' => 5 ) ), $googlebot['by_day'] );
		$this->assertSame( array( 5, 0, 0, 0 ), array_column( $googlebot['by_category'], 'count' ) );
		$this->assertSame( array( 'Googlebot' ), array_column( $googlebot['by_bot'], 'bot_name' ) );
		$this->assertSame( array( 'Google', 'search', 0, 5, 5 ), array( $googlebot['by_bot'][0]['operator'], $googlebot['by_bot'][0]['purpose'], $googlebot['by_bot'][0]['verified_count'], $googlebot['by_bot'][0]['impostor_count'], $googlebot['impostor_visits'] ), 'its checks, only its own' );
		$this->assertSame( array( $this->yesterday, $this->today ), array( $googlebot['first_seen'], $googlebot['last_seen'] ), 'not only the range' );
		$this->assertSame( array( '/', '/contact', '/guide-des-robots/', '/page-disparue/', '/robots.txt' ), array_column( $googlebot['top_urls'], 'url' ) );
		$this->assertSame( array( 3, 1, 1, 0 ), array_column( $googlebot['by_status'], 'count' ) );
		$this->assertSame( array( array( 'url' => '/page-disparue/', 'status' => 404, 'count' => 1 ) ), $googlebot['top_errors'] );
		$none = $this->api( '/stats?bot=' . rawurlencode( 'Never Seen' ) );
		$this->assertSame( array( 0, 0, array(), array(), array(), null, null ), array( $none['total_visits'], $none['impostor_visits'], $none['by_bot'], $none['top_urls'], $none['top_errors'], $none['first_seen'], $none['last_seen'] ) );
	}

	public function test_compare_and_visits_agree_with_the_mix(): void {
		$compare = $this->api( "/compare?period1_start={$this->yesterday}&period1_end={$this->yesterday}&period2_start={$this->today}&period2_end={$this->today}" );
		$this->assertSame( array( 'start' => $this->yesterday, 'end' => $this->yesterday, 'total' => 1 ), $compare['period1'] );
		$this->assertSame( 11, $compare['period2']['total'] );
		$this->assertSame( 10, $compare['diff'] );
		$this->assertSame( 1000, (int) $compare['diff_percent'] );
		$social = array_values( array_filter( $compare['by_category'], static fn( $c ) => 'social' === $c['category'] ) )[0];
		$this->assertSame( array( 'category' => 'social', 'label' => 'Réseaux sociaux', 'period1' => 0, 'period2' => 1, 'diff' => 1, 'diff_percent' => null ), $social );
		$this->assertSame( 'Googlebot', $compare['by_bot'][0]['bot_name'] );
		$this->assertSame( array( 1, 5, 4 ), array( $compare['by_bot'][0]['period1'], $compare['by_bot'][0]['period2'], $compare['by_bot'][0]['diff'] ) );
		$this->assertSame( 400, $compare['by_bot'][0]['diff_percent'] );

		$visits = $this->api( "/visits?start_date={$this->yesterday}&end_date={$this->today}&per_page=5&page=1" );
		$this->assertSame( array( 12, 1, 5, 3 ), array( $visits['total'], $visits['page'], $visits['per_page'], $visits['total_pages'] ) );
		$statuses = array();
		for ( $page = 1; $page <= 3; $page++ ) {
			foreach ( $this->api( "/visits?start_date={$this->yesterday}&end_date={$this->today}&per_page=5&page=$page" )['items'] as $item ) {
				$statuses[ $item['url'] ] = $item['status'];
			}
		}
		$this->assertSame( 404, $statuses['/page-disparue/'] );
		$this->assertSame( 301, $statuses['/contact'] );
		$oldest = $this->api( "/visits?start_date={$this->yesterday}&end_date={$this->today}&per_page=5&page=3" )['items'];
		$last   = end( $oldest );
		$this->assertSame( array( $this->yesterday, $this->yesterday . ' 23:59:59' ), array( $last['date'], $last['visited_at'] ) );

		$social = $this->api( "/visits?start_date={$this->yesterday}&end_date={$this->today}&bot_category=social" );
		$this->assertSame( 1, $social['total'] );
		$this->assertSame( '/guide-des-robots/?utm_source', $social['items'][0]['url'] );
		$this->assertSame( array(), $this->api( "/visits?start_date={$this->yesterday}&end_date={$this->today}&page=99" )['items'] );
	}

	private function api( string $path ): array {
		$answer = $this->http( 'GET', '/wp-json' . self::NS . $path, array( 'X-Crawlwatch-API-Key' => self::key() ) );
		$this->assertSame( 200, $answer['status'], $answer['body'] );
		return $answer['json'];
	}
}
