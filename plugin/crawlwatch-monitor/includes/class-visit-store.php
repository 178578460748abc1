<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Writes visits and folds them into the daily tables.
 *
 * A visit costs one INSERT. The daily tables are brought up to date by a
 * rollup that runs from WP-Cron and before reports, and that only takes rows
 * up to the highest id it saw on its previous run, at least a few
 * seconds earlier: by then every INSERT that had taken such an id has
 * committed, so a row committing out of id order is never skipped. Reports
 * add the rows above the rollup's mark (the "tail") straight from the raw table.
 */
final class Visit_Store {
	public const STATE_OPTION  = 'crawlwatch_monitor_rollup';
	public const PURGED_OPTION = 'crawlwatch_monitor_purged_before';
	private const ROLLUP_EVERY  = 60;
	// Rows folded per transaction: a backlog of millions in one statement
	// outgrows a small InnoDB buffer pool's lock table and fails every time.
	private const BATCH          = 50000;
	// A forced run (WP-Cron's) folds up to this many batches; a report's one.
	private const FORCED_BATCHES = 40;
	public const LOCK           = 'crawlwatch_monitor_rollup';

	/**
	 * @param int $settle_seconds how long an id taken by an INSERT may stay
	 *                            uncommitted; far longer than any INSERT takes
	 */
	public function __construct( private Schema $schema, private int $settle_seconds = 5, private int $batch = self::BATCH ) {}

	/**
	 * Records one visit; $url is the path and query as requested. One query:
	 * $wpdb->insert() would first ask the table for its column charsets, and
	 * every value here is ASCII or comes from the catalogue anyway.
	 */
	public function record( int $timestamp, string $bot_name, string $category, string $url, int $status, \DateTimeZone $zone ): bool {
		global $wpdb;
		return false !== $wpdb->query(
			$wpdb->prepare(
				"INSERT INTO {$this->schema->visits()} (visited_at, day, bot_name, category, url, status) VALUES (%s, %s, %s, %s, %s, %d)",
				gmdate( 'Y-m-d H:i:s', $timestamp ),
				Dates::day_of( $timestamp, $zone ),
				mb_substr( $bot_name, 0, 64 ),
				substr( $category, 0, 16 ),
				self::clean_url( $url ),
				max( 0, min( 999, $status ) )
			)
		);
	}

	/**
	 * Request targets arrive percent-encoded; anything else (raw bytes, spaces,
	 * controls) is encoded here so the stored address is printable ASCII.
	 */
	public static function clean_url( string $url ): string {
		$clean = preg_replace_callback( '/[^\x21-\x7e]/', static fn( $m ) => rawurlencode( $m[0] ), $url );
		$clean = '' === $clean || '/' !== $clean[0] ? '/' . ltrim( $clean, '/' ) : $clean;
		if ( strlen( $clean ) > 2000 ) {
			// Never cut a %XX escape in half.
			$clean = preg_replace( '/%[0-9A-Fa-f]?$/', '', substr( $clean, 0, 2000 ) );
		}
		return $clean;
	}

	/** Id of the last raw row counted in the daily tables. */
	public function rolled_up_to(): int {
		return (int) ( $this->state()['done'] ?? 0 );
	}

	/**
	 * Folds settled raw rows into the daily tables. Cheap when run often:
	 * it does nothing within ROLLUP_EVERY seconds of the last run unless forced.
	 */
	public function rollup( bool $force = false ): void {
		global $wpdb;
		$cached = get_option( self::STATE_OPTION );
		if ( ! $force && is_array( $cached ) && time() - (int) ( $cached['at'] ?? 0 ) < self::ROLLUP_EVERY ) {
			return;
		}
		if ( '1' !== (string) $wpdb->get_var( $wpdb->prepare( 'SELECT GET_LOCK(%s, 0)', self::LOCK ) ) ) {
			return; // Another request is rolling up.
		}
		try {
			$state  = $this->state();
			$now    = time();
			$done   = (int) ( $state['done'] ?? 0 );
			$target = $now - (int) ( $state['at'] ?? 0 ) >= $this->settle_seconds ? (int) ( $state['seen'] ?? 0 ) : $done;
			$seen   = (int) $wpdb->get_var( "SELECT COALESCE(MAX(id), 0) FROM {$this->schema->visits()}" );
			$rounds = $force ? self::FORCED_BATCHES : 1;
			do {
				$upto = min( $target, $done + $this->batch );
				if ( ! $this->fold( $done, $upto, max( $seen, $target ), $now ) ) {
					return; // Counted nothing rather than twice: the next run tries the same rows.
				}
				$done = max( $done, $upto );
			} while ( $done < $target && --$rounds > 0 );
		} finally {
			$wpdb->query( $wpdb->prepare( 'SELECT RELEASE_LOCK(%s)', self::LOCK ) );
		}
	}

	/**
	 * Adds the raw rows $done < id <= $upto to the daily tables and moves the
	 * state on, in one transaction.
	 */
	private function fold( int $done, int $upto, int $seen, int $now ): bool {
		global $wpdb;
		$wpdb->query( 'START TRANSACTION' );
		$ok = true;
		if ( $upto > $done ) {
			$ok = false !== $wpdb->query(
				$wpdb->prepare(
					"INSERT INTO {$this->schema->daily_bots()} (day, bot_name, category, visits)
					SELECT day, bot_name, category, COUNT(*) FROM {$this->schema->visits()}
					WHERE id > %d AND id <= %d GROUP BY day, bot_name, category
					ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)",
					$done,
					$upto
				)
			);
			$ok = $ok && false !== $wpdb->query(
				$wpdb->prepare(
					"INSERT INTO {$this->schema->daily_paths()} (day, url_hash, url, visits)
					SELECT day, UNHEX(MD5(url)), MIN(url), COUNT(*) FROM {$this->schema->visits()}
					WHERE id > %d AND id <= %d GROUP BY day, UNHEX(MD5(url))
					ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)",
					$done,
					$upto
				)
			);
			$ok = $ok && false !== $wpdb->query(
				$wpdb->prepare(
					"INSERT INTO {$this->schema->monthly_paths()} (month, url_hash, url, visits)
					SELECT DATE_FORMAT(day, '%%Y-%%m-01'), UNHEX(MD5(url)), MIN(url), COUNT(*) FROM {$this->schema->visits()}
					WHERE id > %d AND id <= %d GROUP BY DATE_FORMAT(day, '%%Y-%%m-01'), UNHEX(MD5(url))
					ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)",
					$done,
					$upto
				)
			);
		}
		if ( ! $ok ) {
			$wpdb->query( 'ROLLBACK' );
			return false;
		}
		update_option(
			self::STATE_OPTION,
			array(
				'done' => max( $done, $upto ),
				'seen' => max( $seen, $upto ),
				'at'   => $now,
			),
			false
		);
		$wpdb->query( 'COMMIT' );
		return true;
	}

	/**
	 * Deletes up to $limit raw rows of days before $cutoff_day, oldest first,
	 * never a row the daily tables have not counted yet. Returns how many went.
	 */
	public function purge_batch( string $cutoff_day, int $limit ): int {
		global $wpdb;
		// Noted before deleting (and never moved back), so a reader that sees
		// a deletion also sees which days may have lost raw rows.
		$wpdb->query(
			$wpdb->prepare(
				"INSERT INTO {$wpdb->options} (option_name, option_value, autoload) VALUES (%s, %s, 'no')
				ON DUPLICATE KEY UPDATE option_value = GREATEST(option_value, VALUES(option_value))",
				self::PURGED_OPTION,
				$cutoff_day
			)
		);
		wp_cache_delete( self::PURGED_OPTION, 'options' );
		$deleted = $wpdb->query(
			$wpdb->prepare(
				"DELETE FROM {$this->schema->visits()} WHERE day < %s AND id <= %d ORDER BY id LIMIT %d",
				$cutoff_day,
				$this->rolled_up_to(),
				$limit
			)
		);
		return (int) $deleted;
	}

	/**
	 * The first day from which every raw visit is still stored ('' when none
	 * was ever purged): from there on the daily tables count exactly the raw
	 * rows, so lists can be counted and paged by the daily sums.
	 */
	public function complete_from(): string {
		global $wpdb;
		$day = $wpdb->get_var( $wpdb->prepare( "SELECT option_value FROM {$wpdb->options} WHERE option_name = %s", self::PURGED_OPTION ) );
		return is_string( $day ) ? $day : '';
	}

	/**
	 * The rollup state, read from the database past the options cache, since
	 * another process may have moved it since this one started.
	 */
	private function state(): array {
		global $wpdb;
		$raw   = $wpdb->get_var( $wpdb->prepare( "SELECT option_value FROM {$wpdb->options} WHERE option_name = %s", self::STATE_OPTION ) );
		$value = is_string( $raw ) ? maybe_unserialize( $raw ) : null;
		return is_array( $value ) ? $value : array();
	}
}
