<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Counts the people an AI assistant sent to a front-end page. The recorder
 * hands over the requests it found to be people's; most come with no
 * referrer and no utm_source and stop at that check, and a move between the
 * site's own pages stops at the referrer's host. A referral is counted once
 * the answer has gone, unless the answer was a redirect: the person is
 * counted on the page they land on.
 */
final class Referral_Recorder {
	private ?array $pending = null;

	public function __construct(
		private Referral_Classifier $classifier,
		private Referral_Store $store,
		private Settings $settings,
		private \DateTimeZone $zone
	) {}

	public function consider(): void {
		$referrer = $_SERVER['HTTP_REFERER'] ?? '';
		$utm      = $_GET['utm_source'] ?? ''; // phpcs:ignore WordPress.Security.NonceVerification -- a public link's parameter, only compared.
		if ( ( '' === $referrer && '' === $utm ) || 'GET' !== ( $_SERVER['REQUEST_METHOD'] ?? '' ) ) {
			return;
		}
		// WordPress adds slashes to both.
		$referrer = is_string( $referrer ) ? wp_unslash( $referrer ) : '';
		$utm      = is_string( $utm ) ? wp_unslash( $utm ) : '';
		$sent     = $this->classifier->classify( $referrer, $utm, (string) wp_parse_url( home_url(), PHP_URL_HOST ) );
		$uri      = wp_unslash( $_SERVER['REQUEST_URI'] ?? '/' );
		if ( null === $sent || ! is_string( $uri ) || $this->settings->is_ignored( $uri ) ) {
			return;
		}
		// The landing path only: a query string may carry what identifies a person.
		$this->pending = $sent + array( 'path' => (string) strtok( $uri, '?#' ) );
		add_action( 'shutdown', array( $this, 'write' ), 1000 );
	}

	public function write(): void {
		if ( null === $this->pending ) {
			return;
		}
		$sent          = $this->pending;
		$this->pending = null;
		$status        = http_response_code();
		if ( is_int( $status ) && $status >= 300 && $status < 400 ) {
			return;
		}
		Recorder::finish_answer();
		$time = (int) apply_filters( 'crawlwatch_monitor_visit_time', time() );
		$this->store->record( Dates::day_of( $time, $this->zone ), $sent['source'], $sent['operator'], $sent['path'] );
	}
}
