<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The one instance that builds the plugin's parts and hooks them in. Parts
 * are small objects made on first use; the catalogue reads its data file
 * only when a User-Agent is to be matched.
 */
final class Plugin {
	// Sites set up at once by a network activation; the others set themselves
	// up on their first request (maybe_install), so a large network's
	// activation never runs into a time limit.
	private const SETUP_AT_ONCE = 100;
	// Seconds a DNS question may take when the crawler's answer waits for the check.
	public const QUICK_DNS_SECONDS = 0.1;

	private static ?Plugin $instance = null;
	private array $parts             = array();

	public static function instance(): self {
		return self::$instance ??= new self();
	}

	public function boot(): void {
		add_action( 'plugins_loaded', array( $this, 'maybe_install' ) );
		$this->recorder()->register();
		$this->part( 'robots_guard', fn() => new Robots_Guard( $this->robots_policy(), $this->catalogue(), $this->robots_tokens(), $this->recorder() ) )->register();
		$this->auth()->register();
		$this->migration()->register();
		$this->reclassifier()->register();
		$this->backfill()->register();
		// The API's parts are built by the requests that reach the API, before
		// its routes are registered: a visitor's page loads none of their code.
		add_action( 'rest_api_init', array( $this, 'register_api' ), 0 );
		$this->retention()->register();
		$this->crawler_ranges()->register();
		if ( is_multisite() ) {
			$this->part( 'network', fn() => new Network( $this ) )->register();
		}
		if ( is_admin() || wp_doing_cron() ) {
			// Scheduled tasks lost (a cron option rewritten, a restore) come back on
			// the next administration or cron request; a visitor's page is spared the look.
			add_action( 'init', array( $this, 'reschedule' ) );
		}
		if ( is_admin() ) {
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

	/** Runs on every load; costs one look at an autoloaded option when nothing changed. */
	public function maybe_install(): void {
		if ( (int) get_option( Schema::VERSION_OPTION, 0 ) !== Schema::VERSION ) {
			$this->install();
		}
	}

	/**
	 * Sets the current site up, or brings it to this version: tables, the
	 * settings' defaults, a key, the scheduled tasks. Safe to run again.
	 */
	public function install(): void {
		$from = (int) get_option( Schema::VERSION_OPTION, 0 );
		$this->schema()->upgrade();
		$this->settings()->add_defaults();
		if ( $from > 0 && $from < 3 ) {
			$this->auth()->note_salts();
			// Release 1.0.0 kept query strings whole.
			Address_Migration::start();
		}
		$this->auth()->ensure_key();
		// Built here rather than kept: a network activation installs site after
		// site, each noting its first day in its own time zone.
		( new Recording_Start( $this->schema(), wp_timezone() ) )->mark();
		$this->robots_policy()->add_defaults();
		$this->reclassifier()->maybe_start();
		Retention::schedule();
		Crawler_Ranges::schedule();
	}

	/** Puts back any of the site's scheduled tasks that went missing. */
	public function reschedule(): void {
		Retention::schedule();
		Crawler_Ranges::schedule();
		if ( false !== get_option( Address_Migration::OPTION ) && ! wp_next_scheduled( Address_Migration::HOOK ) ) {
			wp_schedule_single_event( time(), Address_Migration::HOOK );
		}
		// A release (or a filter) that changed the catalogue names the kept visits again.
		$this->reclassifier()->maybe_start();
		if ( false !== get_option( Reclassifier::OPTION ) && ! wp_next_scheduled( Reclassifier::HOOK ) ) {
			wp_schedule_single_event( time(), Reclassifier::HOOK );
		}
		if ( ! wp_next_scheduled( Sums_Backfill::HOOK ) && $this->backfill()->pending() ) {
			Sums_Backfill::schedule();
		}
	}

	public static function activate( bool $network_wide = false ): void {
		if ( is_multisite() && $network_wide ) {
			Network::each_site( array( self::instance(), 'install' ), self::SETUP_AT_ONCE );
			return;
		}
		self::instance()->install();
	}

	/** Recording stops with the plugin; the data and the key stay. */
	public static function deactivate( bool $network_wide = false ): void {
		if ( is_multisite() && $network_wide ) {
			Network::each_site( array( self::class, 'unschedule' ) );
			return;
		}
		self::unschedule();
	}

	/** The current site's scheduled tasks, all of them. */
	public static function unschedule(): void {
		Retention::unschedule();
		Crawler_Ranges::unschedule();
		wp_unschedule_hook( Auth::FORGET_HOOK );
		wp_unschedule_hook( Address_Migration::HOOK );
		wp_unschedule_hook( Reclassifier::HOOK );
		wp_unschedule_hook( Sums_Backfill::HOOK );
	}

	/**
	 * Removes every table, option, transient and scheduled task of the
	 * plugin: of every site of a network, and any table a deleted site left.
	 */
	public static function uninstall(): void {
		if ( is_multisite() ) {
			Network::each_site( array( self::class, 'uninstall_site' ) );
			Network::drop_orphan_tables();
		} else {
			self::uninstall_site();
		}
		wp_cache_flush();
	}

	/** Everything of the plugin on the current site. */
	public static function uninstall_site(): void {
		global $wpdb;
		self::unschedule();
		self::instance()->schema()->drop();
		foreach ( array( Auth::HASH_OPTION, Auth::PENDING_OPTION, Auth::SALTS_OPTION, Address_Migration::OPTION, Settings::OPTION, Schema::LEGACY_ROLLUP_OPTION, Visit_Store::PURGED_OPTION, Crawler_Ranges::OPTION, Robots_Policy::RULES_OPTION, Robots_Policy::HISTORY_OPTION, Robots_Policy::REMOTE_OPTION, Robots_Source::SEEN_OPTION, Recording_Start::OPTION, Reclassifier::OPTION, Reclassifier::VERSION_OPTION ) as $option ) {
			delete_option( $option );
		}
		$like = $wpdb->esc_like( '_transient_crawlwatch_monitor_' ) . '%';
		$wpdb->query( $wpdb->prepare( "DELETE FROM {$wpdb->options} WHERE option_name LIKE %s OR option_name LIKE %s", $like, $wpdb->esc_like( '_transient_timeout_crawlwatch_monitor_' ) . '%' ) );
	}

	public function catalogue(): Catalogue {
		return $this->part( 'catalogue', fn() => new Catalogue( CRAWLWATCH_MONITOR_DIR . '/data/crawlers.php' ) );
	}

	/** The AI assistants that send people to the site. */
	public function referral_classifier(): Referral_Classifier {
		return $this->part( 'referral_classifier', fn() => new Referral_Classifier( CRAWLWATCH_MONITOR_DIR . '/data/ai-referrers.php' ) );
	}

	public function referral_store(): Referral_Store {
		return $this->part( 'referral_store', fn() => new Referral_Store( $this->schema() ) );
	}

	/** Counts people sent by AI assistants; built with the recorder, its data file read only for a referrer from elsewhere. */
	public function referral_recorder(): Referral_Recorder {
		return $this->part( 'referral_recorder', fn() => new Referral_Recorder( $this->referral_classifier(), $this->referral_store(), $this->settings(), wp_timezone() ) );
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

	public function referral_report(): Referral_Report {
		return $this->part( 'referral_report', fn() => new Referral_Report( $this->reports(), $this->referral_store(), $this->catalogue() ) );
	}

	public function migration(): Address_Migration {
		return $this->part( 'migration', fn() => new Address_Migration( $this->schema(), $this->settings() ) );
	}

	public function recording_start(): Recording_Start {
		return $this->part( 'recording_start', fn() => new Recording_Start( $this->schema(), wp_timezone() ) );
	}

	public function reclassifier(): Reclassifier {
		return $this->part( 'reclassifier', fn() => new Reclassifier( $this->schema(), $this->catalogue() ) );
	}

	public function backfill(): Sums_Backfill {
		return $this->part( 'backfill', fn() => new Sums_Backfill( $this->schema() ) );
	}

	public function auth(): Auth {
		return $this->part( 'auth', fn() => new Auth() );
	}

	public function limiter(): Rate_Limiter {
		return $this->part( 'limiter', fn() => new Rate_Limiter( $this->schema() ) );
	}

	public function retention(): Retention {
		return $this->part( 'retention', fn() => new Retention( $this->store(), $this->settings(), wp_timezone() ) );
	}

	public function recorder(): Recorder {
		return $this->part( 'recorder', fn() => $this->new_recorder() );
	}

	/** A recorder of its own, that has not seen the request yet (the tests make one per request they fake). */
	public function new_recorder(): Recorder {
		return new Recorder(
			$this->catalogue(),
			$this->settings(),
			$this->store(),
			wp_timezone(),
			$this->client_address(),
			fn( bool $answered ) => $answered ? $this->verification() : $this->quick_verification(),
			$this->robots(),
			$this->robots_tokens(),
			$this->referral_recorder()
		);
	}

	public function rest(): Rest_Controller {
		return $this->part(
			'rest',
			fn() => new Rest_Controller(
				$this->auth(),
				$this->limiter(),
				$this->reports(),
				$this->referral_report(),
				wp_timezone(),
				$this->client_address(),
				$this->robots_policy(),
				fn() => new Robots_Report( $this->reports(), $this->robots(), $this->robots_tokens(), $this->robots_policy(), $this->catalogue() )
			)
		);
	}

	public function crawler_ranges(): Crawler_Ranges {
		return $this->part( 'crawler_ranges', fn() => new Crawler_Ranges( CRAWLWATCH_MONITOR_DIR . '/data/ip-ranges' ) );
	}

	/** Decides whether a crawler visit comes from its operator; see Verification. */
	public function verification(): Verification {
		return $this->part( 'verification', fn() => $this->make_verification( new Dns_Client() ) );
	}

	/**
	 * The same check for a crawler whose answer is still waiting (mod_php,
	 * PHP's own server: no way to send it first). A DNS check then gets
	 * QUICK_DNS_SECONDS per question, three questions at most; past that the
	 * visit is unverified. Checks with published ranges and cached verdicts
	 * are the same as ever.
	 */
	public function quick_verification(): Verification {
		return $this->part( 'quick_verification', fn() => $this->make_verification( new Dns_Client( null, self::QUICK_DNS_SECONDS ) ) );
	}

	private function make_verification( Resolver $resolver ): Verification {
		return new Verification(
			$this->crawler_ranges(),
			/**
			 * How many fresh DNS checks a minute the site may make for claimed crawlers.
			 *
			 * @param int $per_minute
			 */
			new Dns_Verifier( $resolver, (int) apply_filters( 'crawlwatch_monitor_dns_checks_per_minute', 30 ) )
		);
	}

	public function client_address(): Client_Address {
		return $this->part( 'client_address', fn() => new Client_Address( $this->settings() ) );
	}

	/** The robots.txt tokens each crawler obeys, from the catalogue. */
	public function robots_tokens(): Robots_Tokens {
		return $this->part( 'robots_tokens', fn() => new Robots_Tokens( $this->catalogue() ) );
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
