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
	 * they agree with each other whatever arrives meanwhile: people per
	 * source (most first), per day and source, and the $top landing pages.
	 * Two passes over the range: the first, in the table's own order, gives
	 * both the sources and the days. Null when a read failed or the
	 * connection changed on the way: never figures with a hole in them.
	 *
	 * @return array{by_source: array, by_day: array, top_pages: array}|null
	 */
	public function sums( string $start, string $end, int $top ): ?array {
		global $wpdb;
		$table = $this->schema->daily_referrals();
		$range = $wpdb->prepare( 'day BETWEEN %s AND %s', $start, $end );
		$wpdb->query( 'START TRANSACTION WITH CONSISTENT SNAPSHOT' );
		try {
			// A read replayed after a reconnect would see another snapshot: the connection must stay one.
			$connection = $wpdb->get_var( 'SELECT CONNECTION_ID()' );
			// phpcs:disable WordPress.DB.PreparedSQL -- the range is prepared above, the table is ours.
			$days   = $wpdb->get_results( "SELECT day, source, operator, SUM(visits) AS n FROM $table WHERE $range GROUP BY day, source, operator ORDER BY day, source, operator", ARRAY_A );
			$failed = '' !== $wpdb->last_error || ! is_array( $days );
			$pages  = $failed ? null : $wpdb->get_results( "SELECT MIN(path) AS url, SUM(visits) AS n FROM $table WHERE $range GROUP BY path_hash ORDER BY n DESC, url LIMIT " . max( 1, $top ), ARRAY_A );
			// phpcs:enable
			if ( $failed || '' !== $wpdb->last_error || ! is_array( $pages ) || null === $connection || $wpdb->get_var( 'SELECT CONNECTION_ID()' ) !== $connection ) {
				return null;
			}
		} finally {
			$wpdb->query( 'COMMIT' );
		}
		$by_day    = array();
		$by_source = array();
		foreach ( $days as $row ) {
			$count                  = (int) $row['n'];
			$day                    = $row['day'] . "\0" . $row['source'];
			$source                 = $row['source'] . "\0" . $row['operator'];
			$by_day[ $day ]       ??= array( 'date' => $row['day'], 'source' => $row['source'], 'count' => 0 );
			$by_source[ $source ] ??= array( 'source' => $row['source'], 'operator' => $row['operator'], 'count' => 0 );
			$by_day[ $day ]['count']       += $count;
			$by_source[ $source ]['count'] += $count;
		}
		$by_source = array_values( $by_source );
		usort( $by_source, static fn( $a, $b ) => $b['count'] <=> $a['count'] ?: strcmp( $a['source'], $b['source'] ) ?: strcmp( $a['operator'], $b['operator'] ) );
		return array(
			'by_source' => $by_source,
			'by_day'    => array_values( $by_day ),
			'top_pages' => array_map( static fn( $row ) => array( 'url' => $row['url'], 'count' => (int) $row['n'] ), $pages ),
		);
	}
}
