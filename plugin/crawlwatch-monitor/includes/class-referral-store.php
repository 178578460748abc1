<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The daily counts of people sent by AI assistants. A referral is one upsert
 * into the day's row for its assistant and landing path: nothing else of the
 * request is kept, and there is no raw row to roll up or purge.
 */
final class Referral_Store {
	public function __construct( private Schema $schema ) {}

	/**
	 * Counts one person sent by $source (run by $operator) who landed on
	 * $path, a path without its query string, on $day ("Y-m-d", the site's
	 * day). One query.
	 */
	public function record( string $day, string $source, string $operator, string $path ): bool {
		global $wpdb;
		$path = Visit_Store::clean_url( $path );
		return false !== $wpdb->query(
			$wpdb->prepare(
				"INSERT INTO {$this->schema->daily_referrals()} (day, source, operator, path_hash, path, visits) VALUES (%s, %s, %s, UNHEX(MD5(%s)), %s, 1)
				ON DUPLICATE KEY UPDATE visits = visits + 1",
				$day,
				mb_substr( $source, 0, 64 ),
				mb_substr( $operator, 0, 64 ),
				$path,
				$path
			)
		);
	}
}
