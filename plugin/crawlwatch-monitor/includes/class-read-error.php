<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * A report's read failed (a missing table, a lost connection): the report
 * stops and answers an error rather than figures with a hole in them.
 */
final class Read_Error extends \RuntimeException {
	public const MESSAGE = 'Les statistiques du site n’ont pas pu être lues.';

	public function to_wp_error(): \WP_Error {
		return new \WP_Error( 'crawlwatch_read_failed', self::MESSAGE, array( 'status' => 500 ) );
	}
}
