<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Lets the dashboard's page read the plugin's API. WordPress core passes the
 * Origin through sanitize_url(), which drops the page's crawlwatch:// scheme,
 * allows credentials, and does not allow our key header. For our namespace
 * and that one origin we send the exact origin, our two headers, and no
 * credentials: the key travels in a header, never in a cookie. Other origins
 * and other routes keep what core gives them.
 */
final class Cors {
	public const ORIGIN = 'crawlwatch://localhost';

	public function register(): void {
		// After core's rest_send_cors_headers (priority 10), which we correct.
		add_filter( 'rest_pre_serve_request', array( $this, 'send_headers' ), 11, 3 );
	}

	public function send_headers( $served, $result, $request ) {
		if ( ! $request instanceof \WP_REST_Request || ! Rest_Controller::owns( $request->get_route() ) ) {
			return $served;
		}
		if ( self::ORIGIN !== get_http_origin() || headers_sent() ) {
			return $served;
		}
		header( 'Access-Control-Allow-Origin: ' . self::ORIGIN );
		header( 'Access-Control-Allow-Methods: GET, POST, OPTIONS' );
		header( 'Access-Control-Allow-Headers: X-Crawlwatch-API-Key, Content-Type' );
		header( 'Access-Control-Max-Age: 600' );
		header_remove( 'Access-Control-Allow-Credentials' );
		return $served;
	}
}
