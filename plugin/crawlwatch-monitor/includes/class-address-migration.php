<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Brings the addresses already stored under the query-value rule: after an
 * upgrade from a release that kept query strings whole, and when the owner
 * takes a name off the list of kept values. Raw rows first, then every page
 * sum (every bot's, each bot's, the errors'; by day and by month), whose rows
 * merge when two addresses become one ("/?email=a" and "/?email=b" on one
 * day make one "/?email" row).
 *
 * Runs from WP-Cron in bounded slices and comes back a minute later while
 * rows remain. Every step is safe to repeat: a raw row is rewritten to its
 * final form in one statement, and a group of sum rows is moved (added to
 * its new address, deleted from its old one) in one pinned transaction.
 */
final class Address_Migration {
	public const HOOK       = 'crawlwatch_monitor_migrate_addresses';
	public const OPTION     = 'crawlwatch_monitor_address_migration';
	private const RAW_SPAN  = 20000;
	private const SUM_ROWS  = 2000;
	private const SLICES    = 25;

	public function __construct( private Schema $schema, private Settings $settings ) {}

	public function register(): void {
		add_action( self::HOOK, array( $this, 'run' ) );
	}

	/** (Re)starts the migration from the first raw row. */
	public static function start(): void {
		update_option( self::OPTION, array( 'step' => 0, 'after' => '' ), false );
		if ( ! wp_next_scheduled( self::HOOK ) ) {
			wp_schedule_single_event( time(), self::HOOK );
		}
	}

	/** Up to $slices slices; true once everything is migrated. */
	public function run( int $slices = self::SLICES ): bool {
		$state = get_option( self::OPTION );
		if ( ! is_array( $state ) ) {
			return true;
		}
		$rule = $this->settings->query_rule();
		$tables = $this->sum_tables();
		for ( $i = 0; $i < $slices; $i++ ) {
			$step = (int) $state['step'];
			if ( 0 === $step ) {
				$after = $this->raw_slice( $rule, (int) $state['after'] );
			} elseif ( $step <= count( $tables ) ) {
				$table = array_keys( $tables )[ $step - 1 ];
				// A cursor of an earlier release ("day|hash") starts its table again: moves are safe to repeat.
				$after = $this->sum_slice( $rule, $table, $tables[ $table ], is_array( $state['after'] ) ? $state['after'] : array() );
			} else {
				delete_option( self::OPTION );
				return true;
			}
			if ( null === $after ) {
				return false; // A failure: the next run takes the same slice again.
			}
			$state = ( '' === $after || array() === $after ) ? array( 'step' => $step + 1, 'after' => '' ) : array( 'step' => $step, 'after' => $after );
			update_option( self::OPTION, $state, false );
		}
		wp_schedule_single_event( time() + 60, self::HOOK );
		return false;
	}

	/**
	 * Raw rows with ids in (after, after + RAW_SPAN]. Returns the next
	 * cursor, '' when past the last row, null on a failure.
	 */
	private function raw_slice( Query_Values $rule, int $after ): ?string {
		global $wpdb;
		$visits = $this->schema->visits();
		$last   = $wpdb->get_var( "SELECT MAX(id) FROM $visits" );
		if ( null === $last || $after >= (int) $last ) {
			return '' === $wpdb->last_error ? '' : null;
		}
		$rows = $wpdb->get_results( $wpdb->prepare( "SELECT id, url FROM $visits WHERE id > %d AND id <= %d AND url LIKE %s", $after, $after + self::RAW_SPAN, '%?%' ), ARRAY_A );
		$changed = array();
		foreach ( $rows as $row ) {
			$url = $rule->apply( $row['url'] );
			if ( $url !== $row['url'] ) {
				$changed[ (int) $row['id'] ] = $url;
			}
		}
		foreach ( array_chunk( $changed, 1000, true ) as $chunk ) {
			$cases = implode( ' ', array_map( static fn( $id, $url ) => $wpdb->prepare( 'WHEN %d THEN %s', $id, $url ), array_keys( $chunk ), $chunk ) );
			$ids   = implode( ',', array_keys( $chunk ) );
			if ( false === $wpdb->query( "UPDATE $visits SET url = CASE id $cases ELSE url END WHERE id IN ($ids)" ) ) {
				return null;
			}
		}
		return '' === $wpdb->last_error ? (string) ( $after + self::RAW_SPAN ) : null;
	}

	/**
	 * The page sums, each with its primary key's columns in order (its
	 * address's hash among them), which the slices walk.
	 *
	 * @return array<string, string[]>
	 */
	private function sum_tables(): array {
		$schema = $this->schema;
		return array(
			$schema->daily_paths()       => array( 'day', 'url_hash' ),
			$schema->monthly_paths()     => array( 'month', 'url_hash' ),
			$schema->daily_bot_paths()   => array( 'bot_name', 'day', 'url_hash', 'status' ),
			$schema->monthly_bot_paths() => array( 'bot_name', 'month', 'url_hash', 'status' ),
			$schema->daily_errors()      => array( 'day', 'url_hash', 'status' ),
			$schema->monthly_errors()    => array( 'month', 'url_hash', 'status' ),
		);
	}

	/**
	 * Up to SUM_ROWS rows of a sum table after the cursor (the last row's
	 * key, its hash in hex), in key order; the ones whose address the rule
	 * changes are moved. Returns the next cursor, array() when past the
	 * last row, null on a failure.
	 *
	 * @param string[] $key
	 */
	private function sum_slice( Query_Values $rule, string $table, array $key, array $after ): ?array {
		global $wpdb;
		$select = implode( ', ', array_map( static fn( $column ) => 'url_hash' === $column ? 'HEX(url_hash) AS url_hash' : $column, $key ) );
		$rows   = $wpdb->get_results(
			"SELECT $select, url, visits FROM $table WHERE " . self::after( $key, $after ) . ' ORDER BY ' . implode( ', ', $key ) . ' LIMIT ' . self::SUM_ROWS,
			ARRAY_A
		);
		if ( '' !== $wpdb->last_error ) {
			return null;
		}
		$moves = array_values( array_filter( $rows, static fn( $row ) => $rule->apply( $row['url'] ) !== $row['url'] ) );
		if ( $moves && ! $this->move( $rule, $table, $key, $moves ) ) {
			return null;
		}
		if ( count( $rows ) < self::SUM_ROWS ) {
			return array();
		}
		$last = end( $rows );
		return array_map( static fn( $column ) => $last[ $column ], $key );
	}

	/**
	 * The rows after $after in key order, written out column by column:
	 * MariaDB walks the index for that form, not for a row comparison.
	 *
	 * @param string[] $key
	 */
	private static function after( array $key, array $after ): string {
		if ( count( $after ) !== count( $key ) ) {
			return '1 = 1';
		}
		$any   = array();
		$equal = '';
		foreach ( $key as $i => $column ) {
			$any[] = '(' . $equal . self::compare( $column, '>', (string) $after[ $i ] ) . ')';
			$equal .= self::compare( $column, '=', (string) $after[ $i ] ) . ' AND ';
		}
		return '(' . implode( ' OR ', $any ) . ')';
	}

	/** One key column against a value, prepared. */
	private static function compare( string $column, string $operator, string $value ): string {
		return "$column $operator " . self::value( $column, $value );
	}

	/** A key column's value, prepared: hashes in hex, statuses as numbers. */
	private static function value( string $column, string $value ): string {
		global $wpdb;
		return match ( $column ) {
			'url_hash' => $wpdb->prepare( 'UNHEX(%s)', $value ),
			'status'   => $wpdb->prepare( '%d', $value ),
			default    => $wpdb->prepare( '%s', $value ),
		};
	}

	/** @param string[] $key */
	private function move( Query_Values $rule, string $table, array $key, array $rows ): bool {
		global $wpdb;
		$tx = new Pinned_Transaction();
		if ( ! $tx->begin() ) {
			$tx->rollback();
			return false;
		}
		$guard  = $tx->guard();
		$others = array_values( array_diff( $key, array( 'url_hash' ) ) );
		$values = array();
		$old    = array();
		foreach ( $rows as $row ) {
			$values[] = 'SELECT ' . implode( '', array_map( static fn( $column ) => self::value( $column, $row[ $column ] ) . " AS $column, ", $others ) )
				. $wpdb->prepare( '%s AS u, %d AS n', $rule->apply( $row['url'] ), $row['visits'] );
			$old[]    = 'SELECT ' . implode( ', ', array_map( static fn( $column ) => self::value( $column, $row[ $column ] ) . " AS $column", $key ) );
		}
		$grouped = implode( ', ', $others );
		// New addresses are the rule's fixed points and old ones are not: no
		// row deleted here is one just added to.
		$ok = false !== $wpdb->query(
			"INSERT INTO $table ($grouped, url_hash, url, visits)
			SELECT $grouped, UNHEX(MD5(u)), u, SUM(n) FROM (" . implode( ' UNION ALL ', $values ) . ") AS moved WHERE $guard GROUP BY $grouped, u
			ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)"
		);
		// Joined rather than a condition per row: MariaDB takes seconds to plan two thousand ORs.
		$same = implode( ' AND ', array_map( static fn( $column ) => "sums.$column = old.$column", $key ) );
		$ok   = $ok && count( $rows ) === $wpdb->query( "DELETE sums FROM $table AS sums JOIN (" . implode( ' UNION ALL ', $old ) . ") AS old ON $same WHERE $guard" );
		if ( ! $ok ) {
			$tx->rollback();
			return false;
		}
		return $tx->commit();
	}
}
