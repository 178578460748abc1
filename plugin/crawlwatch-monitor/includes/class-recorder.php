<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Decides early whether a request comes from a crawler, and writes the visit
 * once the answer has gone. A person's request stops at the User-Agent match:
 * no query, no write. Front-end pages, feeds, sitemaps and robots.txt pass
 * template_redirect; other plugins' REST routes pass rest_post_dispatch.
 * wp-admin, wp-login, cron and Ajax pass neither, and our own API is skipped.
 */
final class Recorder {
	private bool $decided = false;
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
		private Robots_Tokens $tokens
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
		$this->consider();
	}

	public function on_rest_dispatch( $result, $server, $request ) {
		if ( defined( 'REST_REQUEST' ) && REST_REQUEST && ! is_admin()
			&& $request instanceof \WP_REST_Request && ! Rest_Controller::owns( $request->get_route() ) ) {
			$this->consider();
		}
		return $result;
	}

	/**
	 * Notes the visit if a crawler makes it. Robots_Guard calls it too, for a
	 * refused crawler it answers before template_redirect. What the checks
	 * need is taken now, while the request is at hand; the checks themselves
	 * wait until the answer has gone.
	 */
	public function consider(): void {
		if ( $this->decided ) {
			return;
		}
		$this->decided = true;
		$agent         = $_SERVER['HTTP_USER_AGENT'] ?? '';
		$bot           = is_string( $agent ) ? $this->catalogue->match( $agent ) : null;
		if ( null === $bot ) {
			return;
		}
		// WordPress has added slashes to $_SERVER: "/?s=l'ete" would be "/?s=l\'ete".
		$url = wp_unslash( $_SERVER['REQUEST_URI'] ?? '/' );
		if ( ! is_string( $url ) || $this->settings->is_ignored( $url ) ) {
			return;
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
	}

	public function write(): void {
		if ( null === $this->pending ) {
			return;
		}
		$visit         = $this->pending;
		$this->pending = null;
		$status        = http_response_code();
		// Under PHP-FPM the answer goes to the client now and the checks and
		// the INSERT happen after.
		$finished = false;
		if ( function_exists( 'fastcgi_finish_request' ) ) {
			$finished = fastcgi_finish_request();
		} elseif ( function_exists( 'litespeed_finish_request' ) ) {
			$finished = litespeed_finish_request();
		}
		$verdict = ( $this->verification )( (bool) $finished )->verdict( $visit['verify'], $visit['address'] );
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
}
