<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Brings the addresses already stored under the query-value rule: after an
 * upgrade from a release that kept query strings whole, and when the owner
 * takes a name off the list of kept values. Raw rows first, then the daily
 * and monthly page sums, whose rows merge when two addresses become one
 * ("/?email=a" and "/?email=b" on one day make one "/?email" row).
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
		for ( $i = 0; $i < $slices; $i++ ) {
			$tables = array( $this->schema->daily_paths() => 'day', $this->schema->monthly_paths() => 'month' );
			$step   = (int) $state['step'];
			if ( 0 === $step ) {
				$after = $this->raw_slice( $rule, (int) $state['after'] );
			} elseif ( $step <= count( $tables ) ) {
				$table = array_keys( $tables )[ $step - 1 ];
				$after = $this->sum_slice( $rule, $table, $tables[ $table ], (string) $state['after'] );
			} else {
				delete_option( self::OPTION );
				return true;
			}
			if ( null === $after ) {
				return false; // A failure: the next run takes the same slice again.
			}
			$state = '' === $after ? array( 'step' => $step + 1, 'after' => '' ) : array( 'step' => $step, 'after' => $after );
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
	 * Up to SUM_ROWS rows of a sum table after the cursor ("day|hash hex"),
	 * in key order; the ones whose address the rule changes are moved.
	 */
	private function sum_slice( Query_Values $rule, string $table, string $day_column, string $after ): ?string {
		global $wpdb;
		[ $day, $hash ] = '' === $after ? array( '1000-01-01', '' ) : explode( '|', $after, 2 );
		$rows           = $wpdb->get_results(
			$wpdb->prepare(
				"SELECT $day_column AS day, HEX(url_hash) AS h, url, visits FROM $table WHERE ($day_column, url_hash) > (%s, UNHEX(%s)) ORDER BY $day_column, url_hash LIMIT %d",
				$day,
				$hash,
				self::SUM_ROWS
			),
			ARRAY_A
		);
		if ( '' !== $wpdb->last_error ) {
			return null;
		}
		$moves = array_values( array_filter( $rows, static fn( $row ) => $rule->apply( $row['url'] ) !== $row['url'] ) );
		if ( $moves && ! $this->move( $rule, $table, $day_column, $moves ) ) {
			return null;
		}
		if ( count( $rows ) < self::SUM_ROWS ) {
			return '';
		}
		$last = end( $rows );
		return $last['day'] . '|' . $last['h'];
	}

	private function move( Query_Values $rule, string $table, string $day_column, array $rows ): bool {
		global $wpdb;
		$tx = new Pinned_Transaction();
		if ( ! $tx->begin() ) {
			$tx->rollback();
			return false;
		}
		$guard  = $tx->guard();
		$values = array();
		$old    = array();
		foreach ( $rows as $row ) {
			$values[] = $wpdb->prepare( 'SELECT %s AS d, %s AS u, %d AS n', $row['day'], $rule->apply( $row['url'] ), $row['visits'] );
			$old[]    = $wpdb->prepare( "($day_column = %s AND url_hash = UNHEX(%s))", $row['day'], $row['h'] );
		}
		// New addresses are the rule's fixed points and old ones are not: no
		// row deleted here is one just added to.
		$ok = false !== $wpdb->query(
			"INSERT INTO $table ($day_column, url_hash, url, visits)
			SELECT d, UNHEX(MD5(u)), u, SUM(n) FROM (" . implode( ' UNION ALL ', $values ) . ") AS moved WHERE $guard GROUP BY d, u
			ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)"
		);
		$ok = $ok && count( $rows ) === $wpdb->query( "DELETE FROM $table WHERE (" . implode( ' OR ', $old ) . ") AND $guard" );
		if ( ! $ok ) {
			$tx->rollback();
			return false;
		}
		return $tx->commit();
	}
}
