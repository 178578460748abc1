<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Names the stored visits again when the catalogue changes (a new release,
 * or a filter that changes entries): each raw visit that kept its user agent
 * gets the name, category and purpose the catalogue gives it now, and the
 * sums that counted it (per bot, its checks, its pages and answers) move
 * with it. A visit the new catalogue takes for a person is deleted, and
 * taken out of every sum.
 *
 * Visits already purged, and those recorded before user agents were kept,
 * can't be named again: the sums built from them keep their classification.
 *
 * Runs from WP-Cron in batches of BATCH rows. Each batch locks the rollup's
 * state row (so no fold runs meanwhile), the backfill's (so the rows it has
 * still to add stay where they are) and its raw rows (so no purge takes
 * them), changes the rows and moves their counts in one pinned transaction:
 * whatever fails, the batch is whole or absent, and a batch taken again
 * finds only the rows still to do.
 */
final class Reclassifier {
	public const HOOK           = 'crawlwatch_monitor_reclassify';
	public const OPTION         = 'crawlwatch_monitor_reclassify';
	public const VERSION_OPTION = 'crawlwatch_monitor_catalogue_version';
	private const BATCH         = 2000;
	private const BATCHES       = 25;

	public function __construct( private Schema $schema, private Catalogue $catalogue ) {}

	public function register(): void {
		add_action( self::HOOK, array( $this, 'run' ) );
	}

	/**
	 * Starts over when the catalogue differs from the one the visits were
	 * last brought to. A new site takes the catalogue as it finds it.
	 */
	public function maybe_start(): void {
		$version = $this->catalogue->version();
		$noted   = get_option( self::VERSION_OPTION );
		if ( $noted === $version ) {
			return;
		}
		update_option( self::VERSION_OPTION, $version, true );
		if ( false === $noted ) {
			return;
		}
		update_option( self::OPTION, array( 'after' => 0 ), false );
		if ( ! wp_next_scheduled( self::HOOK ) ) {
			wp_schedule_single_event( time(), self::HOOK );
		}
	}

	/** Up to $batches batches; true once every kept visit is named by this catalogue. */
	public function run( int $batches = self::BATCHES ): bool {
		for ( $i = 0; $i < $batches; $i++ ) {
			$state = get_option( self::OPTION );
			if ( ! is_array( $state ) ) {
				return true;
			}
			$after = $this->batch( (int) ( $state['after'] ?? 0 ) );
			if ( null === $after ) {
				break; // A failure: the next run takes the same batch again.
			}
			if ( 0 === $after ) {
				delete_option( self::OPTION );
				return true;
			}
			update_option( self::OPTION, array( 'after' => $after ), false );
		}
		wp_schedule_single_event( time() + 60, self::HOOK );
		return false;
	}

	/**
	 * The next BATCH raw rows above $after still named by another catalogue.
	 * Returns the last id done, 0 when none was left, null on a failure.
	 */
	private function batch( int $after ): ?int {
		global $wpdb;
		$visits  = $this->schema->visits();
		$version = $this->catalogue->version();
		$tx      = new Pinned_Transaction();
		if ( ! $tx->begin() ) {
			$tx->rollback();
			return null;
		}
		$guard = $tx->guard();
		$done  = $wpdb->get_var( "SELECT done FROM {$this->schema->rollup_state()} WHERE id = 1 AND $guard FOR UPDATE" );
		// The rows the backfill after an upgrade has still to add to the answer sums: (from, to].
		$fill  = $wpdb->get_row( $wpdb->prepare( "SELECT done, seen FROM {$this->schema->rollup_state()} WHERE id = %d AND $guard FOR UPDATE", Sums_Backfill::STATE_ROW ), ARRAY_N ) ?? array( 0, 0 );
		if ( '' !== $wpdb->last_error ) {
			$tx->rollback();
			return null;
		}
		$rows  = $wpdb->get_results(
			$wpdb->prepare(
				"SELECT id, day, bot_name, category, purpose, url, status, user_agent, verification, disallowed FROM $visits
				WHERE id > %d AND user_agent IS NOT NULL AND catalogue_version <> %s AND $guard ORDER BY id LIMIT %d FOR UPDATE",
				$after,
				$version,
				self::BATCH
			),
			ARRAY_A
		);
		if ( null === $done || ! is_array( $rows ) || '' !== $wpdb->last_error ) {
			$tx->rollback();
			return null;
		}
		if ( ! $rows ) {
			return $tx->commit() ? 0 : null;
		}
		$moves = new Sum_Moves( $this->schema, $guard );
		$named = array();
		$gone  = array();
		foreach ( $rows as $row ) {
			$bot     = $this->catalogue->match( (string) $row['user_agent'] );
			$id      = (int) $row['id'];
			$counted = $id <= (int) $done;
			$answers = $counted && ! ( $id > (int) $fill[0] && $id <= (int) $fill[1] );
			if ( null === $bot ) {
				$gone[] = $id;
				if ( $counted ) {
					$moves->take_out( $row, true, $answers );
				}
				continue;
			}
			$now = array( mb_substr( $bot['name'], 0, 64 ), substr( $bot['category'], 0, 16 ), substr( $bot['purpose'], 0, 16 ) );
			if ( $counted && ( $now[0] !== $row['bot_name'] || $now[1] !== $row['category'] ) ) {
				$moves->take_out( $row, false, $answers );
				$moves->put_in( array( 'bot_name' => $now[0], 'category' => $now[1] ) + $row, $answers );
			}
			$named[ implode( "\0", $now ) ][] = (int) $row['id'];
		}
		$ok = $moves->apply();
		foreach ( $named as $key => $ids ) {
			[ $name, $category, $purpose ] = explode( "\0", $key );
			$ok = $ok && false !== $wpdb->query(
				$wpdb->prepare(
					"UPDATE $visits SET bot_name = %s, category = %s, purpose = %s, catalogue_version = %s WHERE id IN (" . implode( ',', $ids ) . ") AND $guard",
					$name,
					$category,
					$purpose,
					$version
				)
			);
		}
		if ( $gone ) {
			$ok = $ok && false !== $wpdb->query( "DELETE FROM $visits WHERE id IN (" . implode( ',', $gone ) . ") AND $guard" );
		}
		if ( ! $ok || ! $tx->commit() ) {
			$tx->rollback();
			return null;
		}
		return (int) end( $rows )['id'];
	}
}
