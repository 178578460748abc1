<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Visits per hour of the site's own clock, for ranges short enough to be
 * read from the raw rows: the dashboard draws a day or two by hour. Rows
 * are counted by quarter of an hour in UTC, as stored, then each quarter
 * goes to its hour in the site's time zone; every offset in use is a
 * multiple of fifteen minutes, so even half-hour zones land whole. The hour
 * repeated when clocks go back holds both of its passes.
 */
final class Hourly_Counts {
	public const MAX_DAYS = 2;

	public function __construct(
		private Schema $schema,
		private Visit_Store $store,
		private \DateTimeZone $zone
	) {}

	/**
	 * Elements {hour: "Y-m-d H:00", category, count} of [$start, $end], oldest
	 * first; null when the range is longer than MAX_DAYS or reaches days whose
	 * raw rows the retention has purged, since hours can no longer be told there.
	 *
	 * @return array<int, array{hour: string, category: string, count: int}>|null
	 */
	public function between( string $start, string $end ): ?array {
		global $wpdb;
		if ( Dates::span( $start, $end ) > self::MAX_DAYS || $start < $this->store->complete_from() ) {
			return null;
		}
		$rows = $wpdb->get_results(
			$wpdb->prepare(
				"SELECT DATE_FORMAT(visited_at, '%%Y-%%m-%%d %%H') AS utc_hour, FLOOR(MINUTE(visited_at) / 15) AS quarter, category, COUNT(*) AS n
				FROM {$this->schema->visits()} WHERE day BETWEEN %s AND %s GROUP BY utc_hour, quarter, category",
				$start,
				$end
			),
			ARRAY_A
		);
		$utc    = new \DateTimeZone( 'UTC' );
		$counts = array();
		foreach ( $rows as $row ) {
			$moment = new \DateTimeImmutable( sprintf( '%s:%02d:00', $row['utc_hour'], 15 * (int) $row['quarter'] ), $utc );
			$key    = $moment->setTimezone( $this->zone )->format( 'Y-m-d H:00' ) . "\0" . $row['category'];
			$counts[ $key ] = ( $counts[ $key ] ?? 0 ) + (int) $row['n'];
		}
		$order = array_flip( array_keys( Catalogue::CATEGORIES ) );
		$hours = array();
		foreach ( $counts as $key => $count ) {
			[ $hour, $category ] = explode( "\0", $key );
			$hours[]             = array(
				'hour'     => $hour,
				'category' => $category,
				'count'    => $count,
			);
		}
		usort(
			$hours,
			static fn( $a, $b ) => strcmp( $a['hour'], $b['hour'] ) ?: ( ( $order[ $a['category'] ] ?? 99 ) <=> ( $order[ $b['category'] ] ?? 99 ) ) ?: strcmp( $a['category'], $b['category'] )
		);
		return $hours;
	}
}
