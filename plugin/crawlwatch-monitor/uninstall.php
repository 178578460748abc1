<?php
/**
 * Runs when the plugin is deleted from Extensions: removes its tables,
 * options, transients and scheduled tasks. Deactivating alone keeps them.
 */
defined( 'WP_UNINSTALL_PLUGIN' ) || exit;

require_once __DIR__ . '/crawlwatch-monitor.php';
CrawlwatchMonitor\Plugin::uninstall();
