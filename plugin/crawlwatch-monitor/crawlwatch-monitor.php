<?php
/**
 * Plugin Name:       Crawlwatch Monitor
 * Description:       Records the visits of crawler bots (search engines, AI crawlers, social previews, others) and publishes daily figures to the Crawlwatch Dashboard through a REST API protected by an API key.
 * Version:           1.1.0
 * Requires at least: 6.1
 * Requires PHP:      8.1
 * Author:            Crawlwatch
 * License:           MIT
 * Text Domain:       crawlwatch-monitor
 * Domain Path:       /languages
 */

defined( 'ABSPATH' ) || exit;

define( 'CRAWLWATCH_MONITOR_VERSION', '1.1.0' );
define( 'CRAWLWATCH_MONITOR_FILE', __FILE__ );
define( 'CRAWLWATCH_MONITOR_DIR', __DIR__ );

// CrawlwatchMonitor\Visit_Store lives in includes/class-visit-store.php,
// CrawlwatchMonitor\Admin\Settings_Page in admin/class-settings-page.php.
spl_autoload_register(
	static function ( string $class ): void {
		$prefix = 'CrawlwatchMonitor\\';
		if ( ! str_starts_with( $class, $prefix ) ) {
			return;
		}
		$parts  = explode( '\\', substr( $class, strlen( $prefix ) ) );
		$name   = array_pop( $parts );
		$folder = $parts ? strtolower( implode( '/', $parts ) ) : 'includes';
		$file   = __DIR__ . '/' . $folder . '/class-' . strtolower( str_replace( '_', '-', $name ) ) . '.php';
		if ( is_readable( $file ) ) {
			require $file;
		}
	}
);

register_activation_hook( __FILE__, array( CrawlwatchMonitor\Plugin::class, 'activate' ) );
register_deactivation_hook( __FILE__, array( CrawlwatchMonitor\Plugin::class, 'deactivate' ) );

CrawlwatchMonitor\Plugin::instance()->boot();
