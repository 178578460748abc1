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
 * up for the leaders and every page tied with the last of them.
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
		$urls  = $this->addresses( array_column( $rows, 'h' ) );
		$items = array();
		foreach ( $rows as $row ) {
			if ( isset( $urls[ $row['h'] ] ) ) {
				$items[] = self::item( array( 'url' => $urls[ $row['h'] ] ) + $row, (int) $row['n'], '' !== $status );
			}
		}
		$leaders = array();
		foreach ( array_slice( self::ranked( $items ), 0, $this->limit ) as $item ) {
			$leaders[ self::key( $item ) ] = $item;
		}
		return $leaders;
	}

	/**
	 * A bot's pages, its errors and its visits per status class, from one
	 * read of its sums by address and status: a bot has at most its pages
	 * times the statuses it got in a range, few enough to rank here, where
	 * three reads of its sums cost three times one.
	 *
	 * @return array{pages: array[], errors: array[], classes: array<int, int>}
	 */
	public function whole( Page_Sums $sums, string $start, string $end, int $done ): array {
		global $wpdb;
		$rolled = ( $this->rows )( 'SELECT HEX(url_hash) AS h, status, SUM(visits) AS n FROM ' . $sums->rows( $start, $end, 'url_hash, status, visits' ) . ' GROUP BY url_hash, status', ARRAY_A );
		$tail   = ( $this->rows )(
			$wpdb->prepare( "SELECT url, status, COUNT(*) AS n FROM {$this->schema->visits()} WHERE id > %d AND day BETWEEN %s AND %s", $done, $start, $end ) . $sums->condition . ' GROUP BY url, status',
			ARRAY_A
		);
		$urls   = array();
		foreach ( $tail as $i => $row ) {
			// The hash the sums hold, in the hex HEX() writes.
			$hash            = strtoupper( md5( $row['url'] ) );
			$tail[ $i ]['h'] = $hash;
			$urls[ $hash ]   = $row['url'];
		}
		$pages   = array();
		$errors  = array();
		$classes = array_fill_keys( range( 2, 5 ), 0 );
		foreach ( array_merge( $rolled, $tail ) as $row ) {
			$status             = (int) $row['status'];
			$n                  = (int) $row['n'];
			$pages[ $row['h'] ] = ( $pages[ $row['h'] ] ?? 0 ) + $n;
			if ( $status >= 400 && $status <= 599 ) {
				$key            = $row['h'] . "\0" . $status;
				$errors[ $key ] = array( 'h' => $row['h'], 'status' => $status, 'n' => ( $errors[ $key ]['n'] ?? 0 ) + $n );
			}
			if ( isset( $classes[ intdiv( $status, 100 ) ] ) ) {
				$classes[ intdiv( $status, 100 ) ] += $n;
			}
		}
		$pages = array_map( static fn( $h, $n ) => array( 'h' => (string) $h, 'n' => $n ), array_keys( $pages ), $pages );
		return array(
			'pages'   => $this->leaders( $pages, $urls, false ),
			'errors'  => $this->leaders( array_values( $errors ), $urls, true ),
			'classes' => $classes,
		);
	}

	/**
	 * The first of $entries (each h, n, perhaps status) by visits then
	 * address, their addresses looked up for the leaders and their ties only.
	 *
	 * @param array<string, string> $urls addresses already known, by hash
	 */
	private function leaders( array $entries, array $urls, bool $by_status ): array {
		usort( $entries, static fn( $a, $b ) => $b['n'] <=> $a['n'] );
		if ( count( $entries ) > $this->limit ) {
			$last    = $entries[ $this->limit - 1 ]['n'];
			$entries = array_filter( $entries, static fn( $entry ) => $entry['n'] >= $last );
		}
		$urls += $this->addresses( array_diff( array_column( $entries, 'h' ), array_keys( $urls ) ) );
		$items = array();
		foreach ( $entries as $entry ) {
			if ( isset( $urls[ $entry['h'] ] ) ) {
				$items[] = self::item( array( 'url' => $urls[ $entry['h'] ] ) + $entry, $entry['n'], $by_status );
			}
		}
		return array_slice( self::ranked( $items ), 0, $this->limit );
	}

	/**
	 * The addresses of page hashes (hex), from the monthly sums of every
	 * bot's pages, which hold each address once a month.
	 *
	 * @param string[] $hashes
	 * @return array<string, string>
	 */
	private function addresses( array $hashes ): array {
		global $wpdb;
		$urls = array();
		foreach ( array_chunk( array_values( array_unique( $hashes ) ), 500 ) as $chunk ) {
			$list  = implode( ', ', array_fill( 0, count( $chunk ), 'UNHEX(%s)' ) );
			$urls += array_column(
				( $this->rows )( $wpdb->prepare( "SELECT HEX(url_hash) AS h, MIN(url) AS url FROM {$this->schema->monthly_paths()} WHERE url_hash IN ($list) GROUP BY url_hash", $chunk ), ARRAY_A ),
				'url',
				'h'
			);
		}
		return $urls;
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
