<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Writes visits and folds them into the daily tables.
 *
 * A visit costs one INSERT. The daily tables are brought up to date by a
 * rollup that runs from WP-Cron and before reports, and that only takes rows
 * up to the highest id it saw at least a few seconds earlier: by then every
 * INSERT that had taken such an id has committed, so a row committing out of
 * id order is never skipped. Reports add the rows above the rollup's mark
 * (the "tail") straight from the raw table.
 *
 * Each batch adds its sums (visits per bot, per page and per month, and the
 * checks per bot: verified, impostor, disallowed) and moves the mark in one
 * pinned transaction, so a lost connection, a crash or a failover leaves the
 * batch whole or absent;
 * the mark is also moved only from the value read under the row's lock, so
 * two folds at once can't count a row twice. The claim on the state row only
 * spares a second process the wait: nothing rests on it being exclusive.
 */
final class Visit_Store {
	public const PURGED_OPTION = 'crawlwatch_monitor_purged_before';
	private const ROLLUP_EVERY = 60;
	// Rows folded per transaction: a backlog of millions in one statement
	// outgrows a small InnoDB buffer pool's lock table and fails every time.
	private const BATCH          = 50000;
	// A forced run (WP-Cron's) folds up to this many batches; a report's one.
	private const FORCED_BATCHES = 40;
	// Far longer than a batch takes; renewed by each batch.
	private const CLAIM_SECONDS = 120;

	/**
	 * @param int $settle_seconds how long an id taken by an INSERT may stay
	 *                            uncommitted; far longer than any INSERT takes
	 */
	public function __construct( private Schema $schema, private int $settle_seconds = 5, private int $batch = self::BATCH ) {}

	/**
	 * Records one visit; $url is the path and query as requested. One query:
	 * $wpdb->insert() would first ask the table for its column charsets, and
	 * every value here is ASCII or comes from the catalogue anyway.
	 *
	 * @param array $about what the recorder knows of the crawler: user_agent,
	 *                     purpose, verification, disallowed (bool), catalogue_version
	 */
	public function record( int $timestamp, string $bot_name, string $category, string $url, int $status, \DateTimeZone $zone, array $about = array() ): bool {
		global $wpdb;
		$verification = (string) ( $about['verification'] ?? Verification::UNVERIFIED );
		$agent        = isset( $about['user_agent'] ) ? self::clean_agent( (string) $about['user_agent'] ) : null;
		return false !== $wpdb->query(
			$wpdb->prepare(
				'INSERT INTO ' . $this->schema->visits() . ' (visited_at, day, bot_name, category, url, status, purpose, user_agent, verification, disallowed, catalogue_version)
				VALUES (%s, %s, %s, %s, %s, %d, %s, ' . ( null === $agent ? 'NULL' : '%s' ) . ', %s, %d, %s)',
				array_merge(
					array(
						gmdate( 'Y-m-d H:i:s', $timestamp ),
						Dates::day_of( $timestamp, $zone ),
						mb_substr( $bot_name, 0, 64 ),
						substr( $category, 0, 16 ),
						self::clean_url( $url ),
						max( 0, min( 999, $status ) ),
						substr( (string) ( $about['purpose'] ?? '' ), 0, 16 ),
					),
					null === $agent ? array() : array( $agent ),
					array(
						in_array( $verification, Verification::VERDICTS, true ) ? $verification : Verification::UNVERIFIED,
						empty( $about['disallowed'] ) ? 0 : 1,
						substr( (string) ( $about['catalogue_version'] ?? '' ), 0, 40 ),
					)
				)
			)
		);
	}

	/**
	 * A crawler's User-Agent as kept: printable ASCII (anything else would
	 * not fit the column and lose the visit), no longer than the catalogue reads.
	 */
	public static function clean_agent( string $agent ): string {
		return (string) preg_replace( '/[^\x20-\x7e]/', '?', substr( $agent, 0, Catalogue::MAX_AGENT_LENGTH ) );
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
		return $this->mark() ?? 0;
	}

	/** When a rollup last ran (Unix time), null when the state can't be read. */
	public function last_run(): ?int {
		$state = $this->state();
		return null === $state ? null : (int) $state['ran_at'];
	}

	/** The same, or null when it can't be read: a report must not guess it. */
	public function mark(): ?int {
		$state = $this->state();
		return null === $state ? null : (int) $state['done'];
	}

	/**
	 * Folds settled raw rows into the daily tables. Cheap when run often:
	 * it does nothing within ROLLUP_EVERY seconds of the last run unless forced.
	 */
	public function rollup( bool $force = false ): void {
		$state = $this->state();
		$now   = time();
		if ( null === $state || ( ! $force && $now - (int) $state['ran_at'] < self::ROLLUP_EVERY ) ) {
			return;
		}
		$claim = $this->claim( $now );
		if ( null === $claim ) {
			return; // Another request is rolling up.
		}
		try {
			$rounds = $force ? self::FORCED_BATCHES : 1;
			while ( $this->fold_batch( $now, $claim ) && --$rounds > 0 ) {
				$now = time();
			}
		} finally {
			$this->release( $claim );
		}
	}

	/**
	 * One batch: reads the mark under the state row's lock, adds the rows
	 * above it to every sum, moves the mark; all in one pinned
	 * transaction. Returns whether it folded rows (and so may go on).
	 */
	private function fold_batch( int $now, int &$claim ): bool {
		global $wpdb;
		$visits = $this->schema->visits();
		$state  = $this->schema->rollup_state();
		$newest = (int) $wpdb->get_var( "SELECT COALESCE(MAX(id), 0) FROM $visits" );
		$tx     = new Pinned_Transaction();
		if ( ! $tx->begin() ) {
			$tx->rollback();
			return false;
		}
		$guard = $tx->guard();
		$row   = $wpdb->get_row( "SELECT done, seen, seen_at FROM $state WHERE id = 1 AND $guard FOR UPDATE", ARRAY_A );
		if ( ! is_array( $row ) ) {
			$tx->rollback();
			return false;
		}
		$done    = (int) $row['done'];
		$seen    = (int) $row['seen'];
		$seen_at = (int) $row['seen_at'];
		// The highest id seen a while ago has settled; a newer sighting only
		// replaces it once it is reached, so close runs never restart the wait.
		$settled = $now - $seen_at >= $this->settle_seconds;
		$upto    = $settled ? min( $seen, $done + $this->batch ) : $done;
		if ( $settled && $upto >= $seen ) {
			$seen    = max( $newest, $upto );
			$seen_at = $now;
		}
		$renewed = $now + self::CLAIM_SECONDS;
		$mark    = $wpdb->prepare(
			"UPDATE $state SET done = %d, seen = %d, seen_at = %d, ran_at = %d, claimed_until = %d WHERE id = 1 AND done = %d AND $guard",
			max( $done, $upto ),
			$seen,
			$seen_at,
			$now,
			$renewed,
			$done
		);
		if ( $upto <= $done ) {
			// Nothing to count: only the sighting and the time move.
			$wpdb->query( $mark );
			if ( $tx->commit() ) {
				$claim = $renewed;
			}
			return false;
		}
		$rows = $wpdb->prepare( "FROM $visits WHERE id > %d AND id <= %d AND $guard", $done, $upto );
		$ok   = false !== $wpdb->query(
			"INSERT INTO {$this->schema->daily_bots()} (day, bot_name, category, visits)
			SELECT day, bot_name, category, COUNT(*) $rows GROUP BY day, bot_name, category
			ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)"
		);
		$ok   = $ok && false !== $wpdb->query(
			"INSERT INTO {$this->schema->daily_paths()} (day, url_hash, url, visits)
			SELECT day, UNHEX(MD5(url)), MIN(url), COUNT(*) $rows GROUP BY day, UNHEX(MD5(url))
			ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)"
		);
		$ok   = $ok && false !== $wpdb->query(
			"INSERT INTO {$this->schema->monthly_paths()} (month, url_hash, url, visits)
			SELECT DATE_FORMAT(day, '%Y-%m-01'), UNHEX(MD5(url)), MIN(url), COUNT(*) $rows GROUP BY DATE_FORMAT(day, '%Y-%m-01'), UNHEX(MD5(url))
			ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)"
		);
		$ok      = $ok && false !== $wpdb->query( self::checks_sums( $this->schema, $rows ) );
		$answers = new Answer_Sums( $this->schema );
		foreach ( array_merge( $answers->statements( $rows ), array( $answers->seen_statement( $rows ) ) ) as $statement ) {
			$ok = $ok && false !== $wpdb->query( $statement );
		}
		// Exactly one row moves the mark, or none of the sums stand.
		$ok = $ok && 1 === $wpdb->query( $mark );
		if ( ! $ok || ! $tx->commit() ) {
			$tx->rollback();
			return false;
		}
		$claim = $renewed;
		return true;
	}

	/**
	 * Adds the verified, impostor and disallowed visits of the raw rows that
	 * $rows selects ("FROM … WHERE …") to the daily checks; days and bots
	 * with none of them get no row.
	 */
	public static function checks_sums( Schema $schema, string $rows ): string {
		return "INSERT INTO {$schema->daily_checks()} (day, bot_name, category, verified, impostor, disallowed)
			SELECT day, bot_name, category, SUM(verification = 'verified') AS v, SUM(verification = 'impostor') AS i, SUM(disallowed) AS d
			$rows GROUP BY day, bot_name, category HAVING v + i + d > 0
			ON DUPLICATE KEY UPDATE verified = verified + VALUES(verified), impostor = impostor + VALUES(impostor), disallowed = disallowed + VALUES(disallowed)";
	}

	/**
	 * Takes the state row for CLAIM_SECONDS unless another connection holds
	 * it; returns the claim's end, which the release must match. A claim
	 * whose connection is gone (its process or the database crashed) is
	 * taken over at once rather than waited out.
	 */
	private function claim( int $now ): ?int {
		global $wpdb;
		$state = $this->schema->rollup_state();
		$held  = "claimed_until >= %d AND claimed_by IN (SELECT ID FROM information_schema.PROCESSLIST)";
		// A plain read first: a fold holds the row's lock, and the UPDATE below
		// would wait for its batch to end instead of leaving the work to it.
		if ( '0' !== (string) $wpdb->get_var( $wpdb->prepare( "SELECT $held FROM $state WHERE id = 1", $now ) ) ) {
			return null;
		}
		$until = $now + self::CLAIM_SECONDS;
		$taken = $wpdb->query( $wpdb->prepare( "UPDATE $state SET claimed_until = %d, claimed_by = CONNECTION_ID() WHERE id = 1 AND NOT ($held)", $until, $now ) );
		return 1 === $taken ? $until : null;
	}

	private function release( int $claim ): void {
		global $wpdb;
		$wpdb->query( $wpdb->prepare( "UPDATE {$this->schema->rollup_state()} SET claimed_until = 0 WHERE id = 1 AND claimed_until = %d", $claim ) );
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
				$this->counted_to(),
				$limit
			)
		);
		return (int) $deleted;
	}

	/**
	 * Id of the last raw row that every sum counts: the fold's mark, or lower
	 * while the sums added by an upgrade are still being filled from the rows
	 * stored before it (see Sums_Backfill). 0 when it can't be read.
	 */
	private function counted_to(): int {
		global $wpdb;
		return (int) $wpdb->get_var( "SELECT MIN(done) FROM {$this->schema->rollup_state()} WHERE id = 1 OR (id = " . Sums_Backfill::STATE_ROW . ' AND done < seen)' );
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
	 * The rollup state (done, seen, seen_at, ran_at), read from the database:
	 * another process may have moved it since this one started. Null when it
	 * can't be read.
	 */
	private function state(): ?array {
		global $wpdb;
		$row = $wpdb->get_row( "SELECT done, seen, seen_at, ran_at FROM {$this->schema->rollup_state()} WHERE id = 1", ARRAY_A );
		return is_array( $row ) ? $row : null;
	}
}
