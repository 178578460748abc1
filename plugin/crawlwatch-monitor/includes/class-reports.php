<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The figures the API publishes. Sums come from the daily tables plus the
 * raw rows not rolled up yet, read in one consistent snapshot so a rollup
 * running meanwhile can neither hide nor double a visit. Each report returns
 * its figures whole, or a WP_Error (500) when any of its reads failed.
 */
final class Reports {
	private const NEVER_SEEN = array( 'first_seen' => null, 'last_seen' => null );

	public function __construct(
		private Schema $schema,
		private Visit_Store $store,
		private Catalogue $catalogue,
		private \DateTimeZone $zone
	) {}

	/**
	 * The range's figures; with $bot, the same restricted to that bot (its
	 * exact name), with its first and last day over everything recorded.
	 */
	public function stats( string $start, string $end, ?string $bot = null ) {
		return $this->in_snapshot(
			function ( int $done ) use ( $start, $end, $bot ) {
				global $wpdb;
				$only            = null === $bot ? '' : $wpdb->prepare( ' AND bot_name = %s', $bot );
				$by_day_category = $this->counts( array( 'day', 'category' ), $start, $end, $done, $only );
				$by_bot          = $this->counts( array( 'bot_name', 'category' ), $start, $end, $done, $only );
				$checks          = $this->checks( array( 'bot_name', 'category' ), $start, $end, $done, $only );
				$seen            = $this->seen( $done, $only );
				$by_category     = $this->fold_categories( $by_bot );
				$by_day          = array();
				foreach ( $by_day_category as $row ) {
					$by_day[] = array(
						'date'     => $row['day'],
						'category' => $row['category'],
						'count'    => $row['count'],
					);
				}
				$order = array_flip( array_keys( Catalogue::CATEGORIES ) );
				usort(
					$by_day,
					static fn( $a, $b ) => strcmp( $a['date'], $b['date'] )
						?: ( ( $order[ $a['category'] ] ?? 99 ) <=> ( $order[ $b['category'] ] ?? 99 ) )
						?: strcmp( $a['category'], $b['category'] )
				);
				$ranking = $this->ranking();
				$answers = null === $bot
					? array(
						'pages'   => $ranking->top( Page_Sums::pages( $this->schema ), $start, $end, $done ),
						'errors'  => $ranking->top( Page_Sums::errors( $this->schema ), $start, $end, $done, true ),
						'classes' => $this->status_classes( $start, $end, $done ),
					)
					: $ranking->whole( Page_Sums::pages_of( $this->schema, $bot ), $start, $end, $done );
				$report  = array(
					'start_date'      => $start,
					'end_date'        => $end,
					'total_visits'    => array_sum( array_column( $by_category, 'count' ) ),
					'impostor_visits' => array_sum( array_column( $checks, 'impostor' ) ),
					'by_day'          => $by_day,
					'by_category'     => $by_category,
					'by_bot'          => array_map(
						fn( $row ) => array(
							'bot_name'       => $row['bot_name'],
							'category'       => $row['category'],
							'category_label' => Catalogue::label( $row['category'] ),
							'count'          => $row['count'],
						) + $this->about_bot( $row['bot_name'] ) + array(
							'verified_count' => $checks[ $row['key'] ]['verified'] ?? 0,
							'impostor_count' => $checks[ $row['key'] ]['impostor'] ?? 0,
						) + ( $seen[ self::bot_key( $row['bot_name'] ) ] ?? self::NEVER_SEEN ),
						self::by_count_then( $by_bot, 'bot_name' )
					),
					'top_urls'        => $answers['pages'],
					'by_status'       => array_map( static fn( $class, $count ) => array( 'status_class' => $class . 'xx', 'count' => $count ), array_keys( $answers['classes'] ), $answers['classes'] ),
					'top_errors'      => $answers['errors'],
				);
				if ( null !== $bot ) {
					$report += $seen[ self::bot_key( $bot ) ] ?? self::NEVER_SEEN;
				} else {
					// The hours are kept for the whole site only, not per bot.
					$report += $this->hours_of( $start, $end );
				}
				return $report;
			}
		);
	}

	/** `by_hour` for a day or two, read in the same snapshot (see Hourly_Counts); nothing otherwise. */
	private function hours_of( string $start, string $end ): array {
		$hours = ( new Hourly_Counts( $this->schema, $this->store, $this->zone ) )->between( $start, $end );
		return null === $hours ? array() : array( 'by_hour' => $hours );
	}

	/** The first day the plugin recorded; see Recording_Start. */
	public function recording_since(): ?string {
		return ( new Recording_Start( $this->schema, $this->zone ) )->day();
	}

	/**
	 * Visits per status class (2 for 2xx), the four always, in their order.
	 * Other answers (1xx, a status the server never set, which is stored as
	 * 0) are in none of them.
	 *
	 * @return array<int, int>
	 */
	private function status_classes( string $start, string $end, int $done ): array {
		global $wpdb;
		$counts = array_fill_keys( range( 2, 5 ), 0 );
		$rows   = array_merge(
			$this->rows( $wpdb->prepare( "SELECT status_class AS c, SUM(visits) AS n FROM {$this->schema->daily_statuses()} WHERE day BETWEEN %s AND %s GROUP BY c", $start, $end ) ),
			$this->rows( $wpdb->prepare( "SELECT status DIV 100 AS c, COUNT(*) AS n FROM {$this->schema->visits()} WHERE id > %d AND day BETWEEN %s AND %s GROUP BY c", $done, $start, $end ) )
		);
		foreach ( $rows as $row ) {
			if ( isset( $counts[ (int) $row['c'] ] ) ) {
				$counts[ (int) $row['c'] ] += (int) $row['n'];
			}
		}
		return $counts;
	}

	/**
	 * Each bot's first and last day over everything recorded, folded or
	 * not, keyed by bot_key(); $only narrows to a bot.
	 *
	 * @return array<string, array{first_seen: string, last_seen: string}>
	 */
	private function seen( int $done, string $only ): array {
		global $wpdb;
		$rows = array_merge(
			$this->rows( "SELECT bot_name, first_seen AS f, last_seen AS l FROM {$this->schema->bots_seen()} WHERE 1 = 1$only" ),
			$this->rows( $wpdb->prepare( "SELECT bot_name, MIN(day) AS f, MAX(day) AS l FROM {$this->schema->visits()} WHERE id > %d", $done ) . "$only GROUP BY bot_name" )
		);
		$seen = array();
		foreach ( $rows as $row ) {
			$key          = self::bot_key( $row['bot_name'] );
			$seen[ $key ] = array(
				'first_seen' => min( $row['f'], $seen[ $key ]['first_seen'] ?? $row['f'] ),
				'last_seen'  => max( $row['l'], $seen[ $key ]['last_seen'] ?? $row['l'] ),
			);
		}
		return $seen;
	}

	/** Bot names compare as the tables' collation does: in any case. */
	private static function bot_key( string $name ): string {
		return mb_strtolower( $name );
	}

	private function ranking(): Page_Ranking {
		return new Page_Ranking( $this->schema, fn( string $query, string $output ) => $this->rows( $query, $output ) );
	}

	/** Period 1 is the reference; changes go from period 1 to period 2. */
	public function compare( array $period1, array $period2 ) {
		return $this->in_snapshot(
			function ( int $done ) use ( $period1, $period2 ) {
				$bots1 = $this->counts( array( 'bot_name', 'category' ), $period1[0], $period1[1], $done );
				$bots2 = $this->counts( array( 'bot_name', 'category' ), $period2[0], $period2[1], $done );
				$cats1 = array_column( $this->fold_categories( $bots1 ), null, 'category' );
				$cats2 = array_column( $this->fold_categories( $bots2 ), null, 'category' );
				$total1 = array_sum( array_column( $cats1, 'count' ) );
				$total2 = array_sum( array_column( $cats2, 'count' ) );

				$by_category = array();
				foreach ( array_unique( array_merge( array_keys( $cats1 ), array_keys( $cats2 ) ) ) as $key ) {
					$by_category[] = array( 'category' => (string) $key, 'label' => Catalogue::label( (string) $key ) )
						+ self::change( $cats1[ $key ]['count'] ?? 0, $cats2[ $key ]['count'] ?? 0 );
				}
				$by_bot = array();
				foreach ( array_unique( array_merge( array_keys( $bots1 ), array_keys( $bots2 ) ) ) as $key ) {
					$row      = $bots1[ $key ] ?? $bots2[ $key ];
					$by_bot[] = array(
						'bot_name'       => $row['bot_name'],
						'category'       => $row['category'],
						'category_label' => Catalogue::label( $row['category'] ),
					) + self::change( $bots1[ $key ]['count'] ?? 0, $bots2[ $key ]['count'] ?? 0 );
				}
				usort(
					$by_bot,
					static fn( $a, $b ) => $b['period2'] <=> $a['period2'] ?: $b['period1'] <=> $a['period1'] ?: strcmp( $a['bot_name'], $b['bot_name'] )
				);
				return array(
					'period1'      => array( 'start' => $period1[0], 'end' => $period1[1], 'total' => $total1 ),
					'period2'      => array( 'start' => $period2[0], 'end' => $period2[1], 'total' => $total2 ),
					'diff'         => $total2 - $total1,
					'diff_percent' => self::percent( $total1, $total2 ),
					'by_category'  => $by_category,
					'by_bot'       => $by_bot,
				);
			}
		);
	}

	/**
	 * One page of single visits, newest first. Counting millions of rows, or
	 * walking past them to a deep page, would cost time in proportion to the
	 * data: the list is counted per day from the daily sums instead, and the
	 * page's query starts at the day the page begins in.
	 */
	public function visits( string $start, string $end, int $page, int $per_page, Visit_Filter $filter ) {
		return $this->in_snapshot(
			function ( int $done ) use ( $start, $end, $page, $per_page, $filter ) {
				global $wpdb;
				$per_day = $this->visits_per_day( $start, $end, $filter, $done );
				$total   = array_sum( $per_day );
				$offset  = ( $page - 1 ) * $per_page;
				$items   = array();
				if ( $offset < $total ) {
					$first_day = $end;
					$skipped   = 0;
					foreach ( $per_day as $day => $count ) {
						if ( $skipped + $count > $offset ) {
							$first_day = (string) $day;
							break;
						}
						$skipped += $count;
					}
					$where = $wpdb->prepare( 'day BETWEEN %s AND %s', $start, $first_day ) . $filter->on_visits();
					$table = $this->schema->visits();
					// The inner query walks the (day, id) index alone; only the rows of
					// the page are then read in full.
					$rows = $this->rows(
						$wpdb->prepare(
							"SELECT v.visited_at, v.day, v.bot_name, v.category, v.url, v.status, v.user_agent, v.verification FROM $table v
							JOIN (SELECT id FROM $table WHERE $where ORDER BY day DESC, id DESC LIMIT %d OFFSET %d) page ON page.id = v.id
							ORDER BY v.day DESC, v.id DESC",
							$per_page,
							$offset - $skipped
						),
						ARRAY_A
					);
					foreach ( $rows as $row ) {
						$items[] = array(
							'visited_at'     => Dates::utc_to_local( $row['visited_at'], $this->zone ),
							// The local time repeats when the clocks go back; the moment doesn't.
							'visited_at_utc' => str_replace( ' ', 'T', $row['visited_at'] ) . 'Z',
							'date'           => $row['day'],
							'bot_name'       => $row['bot_name'],
							'category'       => $row['category'],
							'category_label' => Catalogue::label( $row['category'] ),
							'url'            => $row['url'],
							'status'         => (int) $row['status'],
							// Visits recorded before user agents were kept have none.
							'user_agent'     => (string) $row['user_agent'],
							'verification'   => $row['verification'],
						);
					}
				}
				return array(
					'items'       => $items,
					'total'       => $total,
					'page'        => $page,
					'per_page'    => $per_page,
					'total_pages' => (int) ceil( $total / $per_page ),
				);
			}
		);
	}

	/**
	 * Raw visits stored per day of [$start, $end], newest day first. Days the
	 * purge has not reached hold every visit the daily sums (plus the tail)
	 * count; days it has reached are counted row by row, and are few.
	 *
	 * @return array<string, int>
	 */
	private function visits_per_day( string $start, string $end, Visit_Filter $visit_filter, int $done ): array {
		global $wpdb;
		$filter = $visit_filter->on_visits();
		$sums   = $visit_filter->daily_sums( $this->schema );
		// A bot together with a page is held by no sum: then every row is counted.
		$complete = null === $sums ? Dates::add_days( $end, 1 ) : max( $start, $this->store->complete_from() );
		$rows     = array();
		if ( $complete <= $end ) {
			[ $table, $condition ] = $sums;
			$rows = array_merge(
				$this->rows( $wpdb->prepare( "SELECT day, SUM(visits) AS n FROM $table WHERE day BETWEEN %s AND %s$condition GROUP BY day", $complete, $end ), ARRAY_A ),
				$this->rows( $wpdb->prepare( "SELECT day, COUNT(*) AS n FROM {$this->schema->visits()} WHERE id > %d AND day BETWEEN %s AND %s$filter GROUP BY day", $done, $complete, $end ), ARRAY_A )
			);
		}
		if ( $start < $complete ) {
			$rows = array_merge(
				$rows,
				$this->rows( $wpdb->prepare( "SELECT day, COUNT(*) AS n FROM {$this->schema->visits()} WHERE day BETWEEN %s AND %s$filter GROUP BY day", $start, min( $end, Dates::add_days( $complete, -1 ) ) ), ARRAY_A )
			);
		}
		$counts = array();
		foreach ( $rows as $row ) {
			$counts[ $row['day'] ] = ( $counts[ $row['day'] ] ?? 0 ) + (int) $row['n'];
		}
		krsort( $counts, SORT_STRING );
		return $counts;
	}

	/**
	 * Per bot seen in [$start, $end]: its visits, those robots.txt disallowed,
	 * and the last day it came.
	 *
	 * @return array<string, array{visits: int, disallowed: int, last_day: string}>|\WP_Error keyed by bot name
	 */
	public function bot_days( string $start, string $end ) {
		return $this->in_snapshot(
			function ( int $done ) use ( $start, $end ) {
				global $wpdb;
				$checks = $this->checks( array( 'bot_name' ), $start, $end, $done );
				$last   = array_merge(
					$this->rows( $wpdb->prepare( "SELECT bot_name, MAX(day) AS day FROM {$this->schema->daily_bots()} WHERE day BETWEEN %s AND %s GROUP BY bot_name", $start, $end ), ARRAY_A ),
					$this->rows( $wpdb->prepare( "SELECT bot_name, MAX(day) AS day FROM {$this->schema->visits()} WHERE id > %d AND day BETWEEN %s AND %s GROUP BY bot_name", $done, $start, $end ), ARRAY_A )
				);
				$bots = array();
				foreach ( $this->counts( array( 'bot_name' ), $start, $end, $done ) as $key => $row ) {
					$bots[ (string) $row['bot_name'] ] = array(
						'visits'     => $row['count'],
						'disallowed' => $checks[ $key ]['disallowed'] ?? 0,
						'last_day'   => '',
					);
				}
				foreach ( $last as $row ) {
					if ( isset( $bots[ $row['bot_name'] ] ) ) {
						$bots[ $row['bot_name'] ]['last_day'] = max( $bots[ $row['bot_name'] ]['last_day'], (string) $row['day'] );
					}
				}
				return $bots;
			}
		);
	}

	/** Visits per month over everything recorded, newest first. */
	public function months() {
		return $this->in_snapshot(
			function ( int $done ) {
				global $wpdb;
				$counts = array();
				$rows   = array_merge(
					$this->rows( "SELECT LEFT(day, 7) AS month, SUM(visits) AS n FROM {$this->schema->daily_bots()} GROUP BY month", ARRAY_A ),
					$this->rows( $wpdb->prepare( "SELECT LEFT(day, 7) AS month, COUNT(*) AS n FROM {$this->schema->visits()} WHERE id > %d GROUP BY month", $done ), ARRAY_A )
				);
				foreach ( $rows as $row ) {
					$counts[ $row['month'] ] = ( $counts[ $row['month'] ] ?? 0 ) + (int) $row['n'];
				}
				krsort( $counts, SORT_STRING );
				$months = array();
				foreach ( $counts as $month => $count ) {
					if ( $count > 0 ) {
						$months[] = array( 'month' => (string) $month, 'count' => $count );
					}
				}
				return array( 'months' => $months );
			}
		);
	}

	public function database() {
		return $this->in_snapshot(
			function ( int $done ) {
				global $wpdb;
				$tables       = $this->schema->tables();
				$placeholders = implode( ', ', array_fill( 0, count( $tables ), '%s' ) );
				$bytes        = (int) $this->value(
					$wpdb->prepare(
						"SELECT COALESCE(SUM(data_length + index_length), 0) FROM information_schema.TABLES WHERE table_schema = DATABASE() AND table_name IN ($placeholders)",
						$tables
					)
				);
				$rolled = $this->row( "SELECT COALESCE(SUM(visits), 0) AS n, MIN(day) AS oldest, MAX(day) AS newest FROM {$this->schema->daily_bots()}" );
				$tail   = $this->row( $wpdb->prepare( "SELECT COUNT(*) AS n, MIN(day) AS oldest, MAX(day) AS newest FROM {$this->schema->visits()} WHERE id > %d", $done ) );
				$oldest = array_filter( array( $rolled['oldest'] ?? null, $tail['oldest'] ?? null ) );
				$newest = array_filter( array( $rolled['newest'] ?? null, $tail['newest'] ?? null ) );
				return array(
					'size_mb'         => round( $bytes / 1048576, 2 ),
					'total_rows'      => (int) ( $rolled['n'] ?? 0 ) + (int) ( $tail['n'] ?? 0 ),
					'oldest_date'     => $oldest ? min( $oldest ) : null,
					'newest_date'     => $newest ? max( $newest ) : null,
					'recording_since' => $this->recording_since(),
				);
			}
		);
	}

	public function categories(): array {
		$bots  = $this->catalogue->bots_per_category();
		$items = array();
		foreach ( Catalogue::CATEGORIES as $key => $label ) {
			$items[] = array(
				'key'       => $key,
				'label'     => $label,
				'bot_count' => $bots[ $key ] ?? 0,
			);
		}
		return array( 'categories' => $items );
	}

	/**
	 * Visits per crawler name over [$start, $end], the rolled-up sums and the
	 * tail together, for the referrals' pages per visitor.
	 *
	 * @return array<string, int>|\WP_Error
	 */
	public function crawls_by_bot( string $start, string $end ) {
		return $this->in_snapshot(
			fn( int $done ) => array_map( static fn( $row ) => $row['count'], array_column( $this->counts( array( 'bot_name' ), $start, $end, $done ), null, 'bot_name' ) )
		);
	}

	/** Visits of today and of the last seven days, for the settings page. */
	public function summary() {
		$today = Dates::today( $this->zone );
		return $this->in_snapshot(
			function ( int $done ) use ( $today ) {
				$sum = fn( $start ) => array_sum( array_column( $this->counts( array( 'category' ), $start, $today, $done ), 'count' ) );
				return array(
					'today' => $sum( $today ),
					'week'  => $sum( Dates::add_days( $today, -6 ) ),
				);
			}
		);
	}

	/** Percentage change, one decimal; null when there was nothing before. */
	public static function percent( int $before, int $after ): ?float {
		if ( 0 === $before ) {
			return null;
		}
		$value = round( ( $after - $before ) / $before * 100, 1 );
		return 0.0 === $value ? 0.0 : $value; // No "-0" on the wire.
	}

	private static function change( int $before, int $after ): array {
		return array(
			'period1'      => $before,
			'period2'      => $after,
			'diff'         => $after - $before,
			'diff_percent' => self::percent( $before, $after ),
		);
	}

	/**
	 * Runs $read in one consistent snapshot, with the rollup's mark of that
	 * snapshot. Any failed read, or a connection that changed on the way (a
	 * read replayed after a reconnect sees another snapshot), makes the whole
	 * report an error: never figures with a hole in them.
	 *
	 * @return array|\WP_Error
	 */
	private function in_snapshot( callable $read ) {
		global $wpdb;
		$this->store->rollup();
		try {
			if ( false === $wpdb->query( 'START TRANSACTION WITH CONSISTENT SNAPSHOT' ) ) {
				throw new Read_Error( $wpdb->last_error );
			}
			$connection = $this->value( 'SELECT CONNECTION_ID()' );
			$done       = $this->store->mark();
			if ( null === $done ) {
				throw new Read_Error( 'rollup state' );
			}
			$result = $read( $done );
			if ( $this->value( 'SELECT CONNECTION_ID()' ) !== $connection ) {
				throw new Read_Error( 'reconnected during the report' );
			}
			return $result;
		} catch ( Read_Error $error ) {
			return $error->to_wp_error();
		} finally {
			$wpdb->query( 'COMMIT' );
		}
	}

	/** @return array[] the rows, or a Read_Error thrown */
	private function rows( string $query, string $output = ARRAY_A ): array {
		global $wpdb;
		$rows = $wpdb->get_results( $query, $output );
		if ( '' !== $wpdb->last_error || ! is_array( $rows ) ) {
			throw new Read_Error( $wpdb->last_error );
		}
		return $rows;
	}

	private function row( string $query ): array {
		$rows = $this->rows( $query );
		if ( ! $rows ) {
			throw new Read_Error( 'no row' );
		}
		return $rows[0];
	}

	private function value( string $query ): string {
		$row = $this->row( $query );
		return (string) reset( $row );
	}

	/**
	 * Visits in [$start, $end] grouped by some of day, bot_name, category:
	 * the daily table's sums plus the raw rows above the rollup's mark.
	 *
	 * @param string[] $columns
	 * @param string   $only    a prepared further condition on the bot, or ''
	 * @return array<string, array> keyed by the grouped values, each row with 'count'
	 */
	private function counts( array $columns, string $start, string $end, int $done, string $only = '' ): array {
		return $this->grouped( $columns, $start, $end, $done, $only, $this->schema->daily_bots(), array( 'count' => array( 'visits', '1' ) ) );
	}

	/**
	 * Verified, impostor and disallowed visits in [$start, $end] grouped like
	 * counts(), with the same keys, from the daily checks and the raw rows
	 * above the mark. Groups with none of them are absent.
	 *
	 * @param string[] $columns
	 * @param string   $only    a prepared further condition on the bot, or ''
	 * @return array<string, array{verified: int, impostor: int, disallowed: int}>
	 */
	private function checks( array $columns, string $start, string $end, int $done, string $only = '' ): array {
		return $this->grouped(
			$columns,
			$start,
			$end,
			$done,
			$only,
			$this->schema->daily_checks(),
			array(
				'verified'   => array( 'verified', "verification = 'verified'" ),
				'impostor'   => array( 'impostor', "verification = 'impostor'" ),
				'disallowed' => array( 'disallowed', 'disallowed' ),
			)
		);
	}

	/**
	 * Sums of $table in [$start, $end] plus those of the raw rows above the
	 * rollup's mark, grouped by some of day, bot_name, category.
	 *
	 * @param string[] $columns
	 * @param string   $only     a prepared further condition on the bot, or ''
	 * @param array<string, string[]> $measures name => [column of $table, expression on a raw row]
	 * @return array<string, array> keyed by the grouped values ("\0" between
	 *         them, also as 'key'), each row with the grouped values and measures
	 */
	private function grouped( array $columns, string $start, string $end, int $done, string $only, string $table, array $measures ): array {
		global $wpdb;
		$columns = array_values( array_intersect( $columns, array( 'day', 'bot_name', 'category' ) ) );
		$list    = implode( ', ', $columns );
		$summed  = static fn( int $side ) => implode( ', ', array_map( static fn( $name, $pair ) => "SUM({$pair[ $side ]}) AS $name", array_keys( $measures ), $measures ) );
		$rows    = array_merge(
			$this->rows( $wpdb->prepare( "SELECT $list, {$summed( 0 )} FROM $table WHERE day BETWEEN %s AND %s", $start, $end ) . "$only GROUP BY $list", ARRAY_A ),
			$this->rows( $wpdb->prepare( "SELECT $list, {$summed( 1 )} FROM {$this->schema->visits()} WHERE id > %d AND day BETWEEN %s AND %s", $done, $start, $end ) . "$only GROUP BY $list", ARRAY_A )
		);
		$result = array();
		foreach ( $rows as $row ) {
			$key              = implode( "\0", array_map( static fn( $c ) => $row[ $c ], $columns ) );
			$result[ $key ] ??= array_intersect_key( $row, array_flip( $columns ) ) + array_fill_keys( array_keys( $measures ), 0 ) + array( 'key' => $key );
			foreach ( $measures as $name => $unused ) {
				$result[ $key ][ $name ] += (int) $row[ $name ];
			}
		}
		return $result;
	}

	/** A bot's operator and purpose as the catalogue names them now; a robot it does not list has neither. */
	private function about_bot( string $name ): array {
		$bot = $this->catalogue->bot( $name );
		return array(
			'operator' => (string) ( $bot['operator'] ?? '' ),
			'purpose'  => (string) ( $bot['purpose'] ?? 'other' ),
		);
	}

	/** The four known categories always, in their order, then any other key found. */
	private function fold_categories( array $by_bot ): array {
		$counts = array_fill_keys( array_keys( Catalogue::CATEGORIES ), 0 );
		foreach ( $by_bot as $row ) {
			$counts[ $row['category'] ] = ( $counts[ $row['category'] ] ?? 0 ) + $row['count'];
		}
		$list = array();
		foreach ( $counts as $key => $count ) {
			$list[] = array(
				'category' => (string) $key,
				'label'    => Catalogue::label( (string) $key ),
				'count'    => $count,
			);
		}
		return $list;
	}

	private static function by_count_then( array $rows, string $name ): array {
		$rows = array_values( $rows );
		usort( $rows, static fn( $a, $b ) => $b['count'] <=> $a['count'] ?: strcmp( (string) $a[ $name ], (string) $b[ $name ] ) );
		return $rows;
	}
}
