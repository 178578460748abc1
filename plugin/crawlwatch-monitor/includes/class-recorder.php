<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Decides early whether a request comes from a crawler, and writes the visit
 * once the answer has gone. A person's request stops at the User-Agent match:
 * no query, no write; a person's front-end page then goes to the referral
 * recorder, in case an AI assistant sent them. Front-end pages, feeds,
 * sitemaps and robots.txt pass template_redirect; other plugins' REST routes
 * pass rest_post_dispatch. wp-admin, wp-login, cron and Ajax pass neither,
 * and our own API is skipped.
 */
final class Recorder {
	private ?bool $crawler = null;
	private ?array $pending = null;

	public function __construct(
		private Catalogue $catalogue,
		private Settings $settings,
		private Visit_Store $store,
		private \DateTimeZone $zone,
		private Client_Address $client,
		/** @var \Closure(bool): Verification the check for an answer already sent (true) or still waited for */
		private \Closure $verification,
		private Robots_Source $robots,
		private Robots_Tokens $tokens,
		private ?Referral_Recorder $referrals = null
	) {}

	public function register(): void {
		// Before redirect_canonical (priority 10), so redirected requests count too.
		add_action( 'template_redirect', array( $this, 'on_template_redirect' ), 0 );
		add_filter( 'rest_post_dispatch', array( $this, 'on_rest_dispatch' ), 10, 3 );
	}

	public function on_template_redirect(): void {
		if ( is_admin() || wp_doing_cron() || wp_doing_ajax() ) {
			return;
		}
		if ( ! $this->consider() ) {
			$this->referrals?->consider();
		}
	}

	public function on_rest_dispatch( $result, $server, $request ) {
		if ( defined( 'REST_REQUEST' ) && REST_REQUEST && ! is_admin()
			&& $request instanceof \WP_REST_Request && ! Rest_Controller::owns( $request->get_route() ) ) {
			$this->consider();
		}
		return $result;
	}

	/**
	 * Notes the visit if a crawler makes it, and says whether one does.
	 * Robots_Guard calls it too, for a refused crawler it answers before
	 * template_redirect. What the checks need is taken now, while the request
	 * is at hand; the checks themselves wait until the answer has gone.
	 */
	public function consider(): bool {
		if ( null !== $this->crawler ) {
			return $this->crawler;
		}
		$agent         = $_SERVER['HTTP_USER_AGENT'] ?? '';
		$bot           = is_string( $agent ) ? $this->catalogue->match( $agent ) : null;
		$this->crawler = null !== $bot;
		if ( null === $bot ) {
			return false;
		}
		// WordPress has added slashes to $_SERVER: "/?s=l'ete" would be "/?s=l\'ete".
		$url = wp_unslash( $_SERVER['REQUEST_URI'] ?? '/' );
		if ( ! is_string( $url ) || $this->settings->is_ignored( $url ) ) {
			return true;
		}
		$this->pending = $bot + array(
			'url'       => $this->settings->query_rule()->apply( $url ),
			// robots.txt rules are read against the address as requested; it stays in memory.
			'requested' => $url,
			'agent'     => $agent,
			'verify'    => $this->catalogue->bot( $bot['name'] )['verify'] ?? null,
			// In memory only, until the check is made: never stored, never logged.
			'address'   => $this->client->resolve( $_SERVER ),
		);
		// Late, after WordPress has flushed its output buffers (priority 1).
		add_action( 'shutdown', array( $this, 'write' ), 1000 );
		return true;
	}

	public function write(): void {
		if ( null === $this->pending ) {
			return;
		}
		$visit         = $this->pending;
		$this->pending = null;
		$status        = http_response_code();
		// The checks and the INSERT happen after the answer has gone, where the server can send it first.
		$verdict = ( $this->verification )( self::finish_answer() )->verdict( $visit['verify'], $visit['address'] );
		unset( $visit['address'] );
		/**
		 * The moment of the visit as a Unix time; tests use it to place visits
		 * just before or after local midnight.
		 */
		$time = (int) apply_filters( 'crawlwatch_monitor_visit_time', time() );
		$this->store->record(
			$time,
			$visit['name'],
			$visit['category'],
			$visit['url'],
			is_int( $status ) ? $status : 200,
			$this->zone,
			array(
				'user_agent'        => $visit['agent'],
				'purpose'           => $visit['purpose'],
				'verification'      => $verdict,
				'disallowed'        => ! $this->robots->allows( $this->tokens->tokens_of( $visit['name'] ), $visit['requested'] ),
				'catalogue_version' => $this->catalogue->version(),
			)
		);
	}

	/**
	 * Under PHP-FPM (or LiteSpeed) the answer goes to the client now, and the
	 * write happens after. Says whether it went: mod_php and PHP's own server
	 * keep the client waiting until the script ends.
	 */
	public static function finish_answer(): bool {
		if ( function_exists( 'fastcgi_finish_request' ) ) {
			return (bool) fastcgi_finish_request();
		}
		if ( function_exists( 'litespeed_finish_request' ) ) {
			return (bool) litespeed_finish_request();
		}
		return false;
	}
}
