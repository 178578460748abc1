<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * After an upgrade to schema 6, fills the answer sums (see Answer_Sums) from
 * the raw visits the fold had counted before: the fold adds the rows above
 * its mark of that moment, this adds the ones at or below it that are still
 * stored. Days whose raw rows were purged before the upgrade stay without
 * them. Each bot's first and last day come from the daily bot sums instead,
 * which are kept for good.
 *
 * Its progress is a second row of the rollup's state table (done: the last
 * id filled; seen: the fold's mark at the upgrade), moved with each batch in
 * one pinned transaction as the fold's is, so a batch is whole or absent.
 * While it runs, the purge leaves the rows it has not reached.
 */
final class Sums_Backfill {
	public const HOOK      = 'crawlwatch_monitor_backfill_sums';
	public const STATE_ROW = 2;
	private const BATCH    = 50000;
	private const BATCHES  = 20;

	public function __construct( private Schema $schema, private int $batch = self::BATCH ) {}

	public function register(): void {
		add_action( self::HOOK, array( $this, 'run' ) );
	}

	/**
	 * Notes where the fold stands, under its row's lock so no batch is half
	 * way, and schedules the work. A second call keeps the first note.
	 */
	public static function prepare( Schema $schema ): void {
		global $wpdb;
		$state = $schema->rollup_state();
		$wpdb->query( 'START TRANSACTION' );
		$done = (int) $wpdb->get_var( "SELECT done FROM $state WHERE id = 1 FOR UPDATE" );
		$wpdb->query( $wpdb->prepare( "INSERT IGNORE INTO $state (id, done, seen) VALUES (%d, 0, %d)", self::STATE_ROW, $done ) );
		$wpdb->query( 'COMMIT' );
		self::schedule();
	}

	public static function schedule(): void {
		if ( ! wp_next_scheduled( self::HOOK ) ) {
			wp_schedule_single_event( time(), self::HOOK );
		}
	}

	/** Whether rows remain to be filled. */
	public function pending(): bool {
		global $wpdb;
		return '1' === (string) $wpdb->get_var( $wpdb->prepare( "SELECT done < seen FROM {$this->schema->rollup_state()} WHERE id = %d", self::STATE_ROW ) );
	}

	/** Up to $batches batches; true once everything is filled. */
	public function run( int $batches = self::BATCHES ): bool {
		for ( $i = 0; $i < $batches; $i++ ) {
			$more = $this->batch();
			if ( false === $more ) {
				return true;
			}
			if ( null === $more ) {
				break; // A failure: the next run takes the same batch again.
			}
		}
		wp_schedule_single_event( time() + 60, self::HOOK );
		return false;
	}

	/** One batch: true when rows remain, false when done, null on a failure. */
	private function batch(): ?bool {
		global $wpdb;
		$state = $this->schema->rollup_state();
		$tx    = new Pinned_Transaction();
		if ( ! $tx->begin() ) {
			$tx->rollback();
			return null;
		}
		$guard = $tx->guard();
		$row   = $wpdb->get_row( $wpdb->prepare( "SELECT done, seen FROM $state WHERE id = %d AND $guard FOR UPDATE", self::STATE_ROW ), ARRAY_A );
		$done  = (int) ( $row['done'] ?? 0 );
		$until = (int) ( $row['seen'] ?? 0 );
		if ( ! is_array( $row ) || $done >= $until ) {
			$failed = '' !== $wpdb->last_error;
			$tx->rollback();
			return $failed ? null : false;
		}
		$visits = $this->schema->visits();
		// Past the ids the purge has taken in one step.
		$first   = (int) $wpdb->get_var( $wpdb->prepare( "SELECT COALESCE(MIN(id), %d) FROM $visits WHERE id > %d", $until, $done ) );
		$from    = max( $done, $first - 1 );
		$upto    = min( $until, $from + $this->batch );
		$answers = new Answer_Sums( $this->schema );
		$work    = $answers->statements( $wpdb->prepare( "FROM $visits WHERE id > %d AND id <= %d AND $guard", $from, $upto ) );
		if ( 0 === $done ) {
			$work[] = $answers->seen_statement( "FROM {$this->schema->daily_bots()} WHERE $guard" );
		}
		$ok = true;
		foreach ( $work as $statement ) {
			$ok = $ok && false !== $wpdb->query( $statement );
		}
		$ok = $ok && 1 === $wpdb->query( $wpdb->prepare( "UPDATE $state SET done = %d WHERE id = %d AND done = %d AND $guard", $upto, self::STATE_ROW, $done ) );
		if ( ! $ok || ! $tx->commit() ) {
			$tx->rollback();
			return null;
		}
		return $upto < $until;
	}
}
