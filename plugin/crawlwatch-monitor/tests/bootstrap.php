<?php
/**
 * Loads the live test site (started by fixture/start-site) into the test
 * process, so tests can call the plugin's classes and rest_do_request(), and
 * reads the site's address and key for the tests that go over HTTP.
 */
$env_file = getenv( 'CRAWLWATCH_SITE_ENV' );
if ( ! is_string( $env_file ) || ! is_readable( $env_file ) ) {
	fwrite( STDERR, "Set CRAWLWATCH_SITE_ENV to the site.env written by tests/fixture/start-site.\n" );
	exit( 1 );
}
foreach ( file( $env_file, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES ) as $line ) {
	[ $name, $value ] = explode( '=', $line, 2 );
	$_ENV[ $name ] = trim( $value, "'" );
}

$_SERVER['HTTP_HOST']   = parse_url( $_ENV['CRAWLWATCH_SITE_URL'], PHP_URL_HOST );
$_SERVER['REQUEST_URI'] = '/';
require $_ENV['CRAWLWATCH_SITE_ROOT'] . '/wp-load.php';
require_once ABSPATH . 'wp-admin/includes/plugin.php';
require __DIR__ . '/class-test-case.php';
require __DIR__ . '/class-robots-test-case.php';
