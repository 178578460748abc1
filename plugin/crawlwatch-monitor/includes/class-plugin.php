<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The one instance that builds the plugin's parts and hooks them in. Parts
 * are small objects made on first use; the catalogue reads its data file
 * only when a User-Agent is to be matched.
 */
final class Plugin {
	private static ?Plugin $instance = null;
	private array $parts             = array();

	public static function instance(): self {
		return self::$instance ??= new self();
	}

	public function boot(): void {
		add_action( 'plugins_loaded', array( $this->schema(), 'maybe_upgrade' ) );
		$this->recorder()->register();
		$this->part( 'robots_guard', fn() => new Robots_Guard( $this->robots_policy(), $this->catalogue(), $this->robots_tokens(), $this->recorder() ) )->register();
		// The API's parts are built by the requests that reach the API, before
		// its routes are registered: a visitor's page loads none of their code.
		add_action( 'rest_api_init', array( $this, 'register_api' ), 0 );
		$this->retention()->register();
		$this->crawler_ranges()->register();
		if ( is_admin() ) {
			// Sites that had the plugin before the weekly refresh existed get it here.
			Crawler_Ranges::schedule();
			// Only the administration shows translated text; every other request
			// (a visitor's above all) is spared reading the translation file.
			add_action( 'init', array( $this, 'load_textdomain' ) );
			$this->part( 'settings_page', fn() => new Admin\Settings_Page( $this->auth(), $this->settings(), $this ) )->register();
		}
	}

	/** Hooks the REST routes and the dashboard's CORS answer in; runs first on rest_api_init. */
	public function register_api(): void {
		$this->rest()->register();
		$this->part( 'cors', fn() => new Cors() )->register();
	}

	public function load_textdomain(): void {
		load_plugin_textdomain( 'crawlwatch-monitor', false, dirname( plugin_basename( CRAWLWATCH_MONITOR_FILE ) ) . '/languages' );
	}

	public static function activate(): void {
		$plugin = self::instance();
		$plugin->schema()->upgrade();
		$plugin->settings()->add_defaults();
		$plugin->auth()->ensure_key();
		$plugin->recording_start()->mark();
		$plugin->robots_policy()->add_defaults();
		Retention::schedule();
		Crawler_Ranges::schedule();
	}

	/** Recording stops with the plugin; the data and the key stay. */
	public static function deactivate(): void {
		Retention::unschedule();
		Crawler_Ranges::unschedule();
	}

	/** Removes every table, option, transient and scheduled task of the plugin. */
	public static function uninstall(): void {
		global $wpdb;
		$plugin = self::instance();
		Retention::unschedule();
		Crawler_Ranges::unschedule();
		$plugin->schema()->drop();
		foreach ( array( Auth::HASH_OPTION, Auth::PENDING_OPTION, Settings::OPTION, Visit_Store::STATE_OPTION, Visit_Store::PURGED_OPTION, Crawler_Ranges::OPTION, Robots_Policy::RULES_OPTION, Robots_Policy::HISTORY_OPTION, Robots_Policy::REMOTE_OPTION, Robots_Source::SEEN_OPTION, Recording_Start::OPTION ) as $option ) {
			delete_option( $option );
		}
		$like = $wpdb->esc_like( '_transient_crawlwatch_monitor_' ) . '%';
		$wpdb->query( $wpdb->prepare( "DELETE FROM {$wpdb->options} WHERE option_name LIKE %s OR option_name LIKE %s", $like, $wpdb->esc_like( '_transient_timeout_crawlwatch_monitor_' ) . '%' ) );
		wp_cache_flush();
	}

	public function catalogue(): Catalogue {
		return $this->part( 'catalogue', fn() => new Catalogue( CRAWLWATCH_MONITOR_DIR . '/data/crawlers.php' ) );
	}

	public function settings(): Settings {
		return $this->part( 'settings', fn() => new Settings() );
	}

	public function schema(): Schema {
		return $this->part( 'schema', fn() => new Schema() );
	}

	public function store(): Visit_Store {
		return $this->part( 'store', fn() => new Visit_Store( $this->schema() ) );
	}

	public function reports(): Reports {
		return $this->part( 'reports', fn() => new Reports( $this->schema(), $this->store(), $this->catalogue(), wp_timezone() ) );
	}

	public function recording_start(): Recording_Start {
		return $this->part( 'recording_start', fn() => new Recording_Start( $this->schema(), wp_timezone() ) );
	}

	public function auth(): Auth {
		return $this->part( 'auth', fn() => new Auth() );
	}

	public function limiter(): Rate_Limiter {
		return $this->part( 'limiter', fn() => new Rate_Limiter() );
	}

	public function retention(): Retention {
		return $this->part( 'retention', fn() => new Retention( $this->store(), $this->settings(), wp_timezone() ) );
	}

	public function recorder(): Recorder {
		return $this->part( 'recorder', fn() => new Recorder( $this->catalogue(), $this->settings(), $this->store(), wp_timezone() ) );
	}

	public function crawler_ranges(): Crawler_Ranges {
		return $this->part( 'crawler_ranges', fn() => new Crawler_Ranges( CRAWLWATCH_MONITOR_DIR . '/data/ip-ranges' ) );
	}

	/** Decides whether a crawler visit comes from its operator; see Verification. */
	public function verification(): Verification {
		return $this->part(
			'verification',
			fn() => new Verification(
				$this->crawler_ranges(),
				/**
				 * How many fresh DNS checks a minute the site may make for claimed crawlers.
				 *
				 * @param int $per_minute
				 */
				new Dns_Verifier( new Dns_Client(), (int) apply_filters( 'crawlwatch_monitor_dns_checks_per_minute', 30 ) )
			)
		);
	}

	public function client_address(): Client_Address {
		return $this->part( 'client_address', fn() => new Client_Address( $this->settings() ) );
	}

	public function rest(): Rest_Controller {
		return $this->part( 'rest', fn() => new Rest_Controller( $this->auth(), $this->limiter(), $this->reports(), wp_timezone() ) );
	}

	/** The robots.txt tokens each crawler obeys; the catalogue will carry them. */
	public function robots_tokens(): Robots_Tokens {
		return $this->part( 'robots_tokens', fn() => new Robots_Tokens( CRAWLWATCH_MONITOR_DIR . '/data/robots-tokens.php' ) );
	}

	/** The robots.txt the site serves now, parsed. */
	public function robots(): Robots_Source {
		return $this->part( 'robots', fn() => new Robots_Source() );
	}

	public function robots_policy(): Robots_Policy {
		return $this->part( 'robots_policy', fn() => new Robots_Policy( $this->robots_tokens(), $this->robots() ) );
	}

	private function part( string $name, callable $make ) {
		return $this->parts[ $name ] ??= $make();
	}
}
