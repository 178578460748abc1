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

	/**
	 * The sums of [$start, $end], read in one consistent snapshot so that
	 * they agree with each other whatever arrives meanwhile: visitors per
	 * source (most first), per day and source, and the $top landing pages.
	 * Null when a read failed: never figures with a hole in them.
	 *
	 * @return array{by_source: array, by_day: array, top_pages: array}|null
	 */
	public function sums( string $start, string $end, int $top ): ?array {
		global $wpdb;
		$table = $this->schema->daily_referrals();
		$range = $wpdb->prepare( 'day BETWEEN %s AND %s', $start, $end );
		$wpdb->query( 'START TRANSACTION WITH CONSISTENT SNAPSHOT' );
		try {
			$reads = array(
				'by_source' => "SELECT source, operator, SUM(visits) AS count FROM $table WHERE $range GROUP BY source, operator ORDER BY count DESC, source, operator",
				'by_day'    => "SELECT day AS date, source, SUM(visits) AS count FROM $table WHERE $range GROUP BY day, source ORDER BY day, source",
				'top_pages' => "SELECT MIN(path) AS url, SUM(visits) AS count FROM $table WHERE $range GROUP BY path_hash ORDER BY count DESC, url LIMIT " . max( 1, $top ),
			);
			$sums = array();
			foreach ( $reads as $name => $query ) {
				$rows = $wpdb->get_results( $query, ARRAY_A ); // phpcs:ignore WordPress.DB.PreparedSQL -- prepared above.
				if ( '' !== $wpdb->last_error || ! is_array( $rows ) ) {
					return null;
				}
				$sums[ $name ] = array_map( static fn( $row ) => array_merge( $row, array( 'count' => (int) $row['count'] ) ), $rows );
			}
			return $sums;
		} finally {
			$wpdb->query( 'COMMIT' );
		}
	}
}
