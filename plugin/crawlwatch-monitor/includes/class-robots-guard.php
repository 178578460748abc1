<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Puts the owner's robots.txt rules into effect: their groups in the
 * robots.txt WordPress serves, and a 403 to a refused crawler's requests.
 *
 * The refusal comes at parse_request, before the main query and the
 * template, so a refused crawler costs no page; the recorder still records
 * the visit, with its 403. /robots.txt itself is never refused: a crawler
 * that gets a 4xx there may, by RFC 9309, fetch everything.
 */
final class Robots_Guard {
	public function __construct(
		private Robots_Policy $policy,
		private Catalogue $catalogue,
		private Robots_Tokens $tokens,
		private Recorder $recorder
	) {}

	public function register(): void {
		// Last, so that the groups of core and of every other plugin are in place.
		add_filter( 'robots_txt', array( $this, 'add_groups' ), PHP_INT_MAX );
		// Before core's REST API (10), so its routes are refused too.
		add_action( 'parse_request', array( $this, 'turn_away' ), 0 );
	}

	public function add_groups( $output ) {
		return is_string( $output ) ? Robots_Writer::insert( $output, $this->policy->rules() ) : $output;
	}

	/** Whether a request with this User-Agent is refused; a person's costs no query. */
	public function refuses_agent( string $agent ): bool {
		if ( ! $this->policy->has_refusals() ) {
			return false;
		}
		$bot = $this->catalogue->match( $agent );
		return null !== $bot && $this->policy->refuses( $this->tokens->tokens_of( $bot['name'] ) );
	}

	public function turn_away( \WP $wp ): void {
		$agent = $_SERVER['HTTP_USER_AGENT'] ?? '';
		if ( ! empty( $wp->query_vars['robots'] ) || ! is_string( $agent ) || ! $this->refuses_agent( $agent ) ) {
			return;
		}
		$route = $wp->query_vars['rest_route'] ?? '';
		if ( ! is_string( $route ) || '' === $route || ! Rest_Controller::owns( '/' . ltrim( $route, '/' ) ) ) {
			$this->recorder->consider();
		}
		status_header( 403 );
		nocache_headers();
		header( 'Content-Type: text/plain; charset=utf-8' );
		echo "403 Forbidden\n";
		exit;
	}
}
