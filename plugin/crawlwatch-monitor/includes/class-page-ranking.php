<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The pages with the most visits in a range, from a pair of page sums plus
 * the raw visits above the rollup's mark, ranked by visits then address:
 * by address alone, or by address and status (an address answered 404 and
 * 500 ranks twice).
 *
 * Sums are made over the pages' hashes alone: carrying each row's address
 * through the sum costs several times more. The addresses are then looked
 * up for the leaders and every page tied with the last of them, in the
 * monthly sums of every bot's pages, which hold each address once a month
 * (each bot's hold it once per bot and status).
 */
final class Page_Ranking {
	// Leaders fetched beyond the limit, to see the ties with the last one.
	private const SPARE = 200;

	/**
	 * @param \Closure $rows (string $query, string $output): array, or throws Read_Error
	 */
	public function __construct( private Schema $schema, private \Closure $rows, private int $limit = 10 ) {}

	/** @return array[] each [url, count], or [url, status, count] when $by_status */
	public function top( Page_Sums $sums, string $start, string $end, int $done, bool $by_status = false ): array {
		global $wpdb;
		$status = $by_status ? ', status' : '';
		$items  = $this->rolled_up_top( $sums, $start, $end, $status );
		// A page the tail adds to can pass one of the leaders: its rolled-up sum is needed too.
		$tail = ( $this->rows )(
			$wpdb->prepare( "SELECT url$status, COUNT(*) AS n FROM {$this->schema->visits()} WHERE id > %d AND day BETWEEN %s AND %s", $done, $start, $end ) . $sums->condition . " GROUP BY url$status",
			ARRAY_A
		);
		foreach ( array_chunk( $tail, 500 ) as $chunk ) {
			$hashes = implode( ', ', array_fill( 0, count( $chunk ), 'UNHEX(MD5(%s))' ) );
			$only   = $wpdb->prepare( " AND url_hash IN ($hashes)", array_column( $chunk, 'url' ) );
			$rolled = ( $this->rows )( "SELECT MIN(url) AS url$status, SUM(visits) AS n FROM " . $sums->rows( $start, $end, "url_hash, url, visits$status", $only ) . " GROUP BY url_hash$status", ARRAY_A );
			foreach ( $rolled as $row ) {
				$items[ self::key( $row ) ] = self::item( $row, (int) $row['n'], $by_status );
			}
			foreach ( $chunk as $row ) {
				$key           = self::key( $row );
				$items[ $key ] = self::item( $row, ( $items[ $key ]['count'] ?? 0 ) + (int) $row['n'], $by_status );
			}
		}
		return array_slice( self::ranked( array_values( $items ) ), 0, $this->limit );
	}

	/**
	 * The leaders of the rolled-up sums, the ties with the last of them decided by address.
	 *
	 * @return array<string, array> items keyed as key() makes it
	 */
	private function rolled_up_top( Page_Sums $sums, string $start, string $end, string $status ): array {
		global $wpdb;
		// Hashes travel in hex: wpdb treats every query as text.
		$query = "SELECT HEX(url_hash) AS h$status, SUM(visits) AS n FROM " . $sums->rows( $start, $end, "url_hash, visits$status" ) . " GROUP BY url_hash$status";
		$rows  = ( $this->rows )( "$query ORDER BY n DESC LIMIT " . ( $this->limit + self::SPARE ), ARRAY_A );
		if ( count( $rows ) > $this->limit ) {
			$last = (int) $rows[ $this->limit - 1 ]['n'];
			$rows = array_filter( $rows, static fn( $row ) => (int) $row['n'] >= $last );
			if ( count( $rows ) === $this->limit + self::SPARE ) {
				// More ties than fetched: all of them, whatever their number.
				$rows = ( $this->rows )( $wpdb->prepare( "$query HAVING n >= %d", $last ), ARRAY_A );
			}
		}
		$items = array();
		foreach ( array_chunk( $rows, 500 ) as $chunk ) {
			$hashes = array_values( array_unique( array_column( $chunk, 'h' ) ) );
			$list   = implode( ', ', array_fill( 0, count( $hashes ), 'UNHEX(%s)' ) );
			$urls   = ( $this->rows )(
				$wpdb->prepare( "SELECT HEX(url_hash) AS h, MIN(url) AS url FROM {$this->schema->monthly_paths()} WHERE url_hash IN ($list) GROUP BY url_hash", $hashes ),
				OBJECT_K
			);
			foreach ( $chunk as $row ) {
				if ( isset( $urls[ $row['h'] ] ) ) {
					$items[] = self::item( array( 'url' => $urls[ $row['h'] ]->url ) + $row, (int) $row['n'], '' !== $status );
				}
			}
		}
		$leaders = array();
		foreach ( array_slice( self::ranked( $items ), 0, $this->limit ) as $item ) {
			$leaders[ self::key( $item ) ] = $item;
		}
		return $leaders;
	}

	private static function key( array $row ): string {
		return $row['url'] . ( isset( $row['status'] ) ? "\0" . $row['status'] : '' );
	}

	private static function item( array $row, int $count, bool $by_status ): array {
		return $by_status
			? array( 'url' => (string) $row['url'], 'status' => (int) $row['status'], 'count' => $count )
			: array( 'url' => (string) $row['url'], 'count' => $count );
	}

	/** By visits, then address, then status. */
	private static function ranked( array $items ): array {
		usort( $items, static fn( $a, $b ) => $b['count'] <=> $a['count'] ?: strcmp( $a['url'], $b['url'] ) ?: ( $a['status'] ?? 0 ) <=> ( $b['status'] ?? 0 ) );
		return $items;
	}
}
