<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Visit_Store;

/** A backlog is folded in bounded batches, each counted once. */
final class RollupTest extends Test_Case {
	public function test_a_backlog_is_folded_batch_by_batch_without_double_counting(): void {
		global $wpdb;
		$schema = Plugin::instance()->schema();
		foreach ( array( '-3 days', '-3 days', '-2 days', '-1 day', '-1 day', '-1 day', 'today', 'today', 'today', 'today', 'today' ) as $i => $when ) {
			$this->record( "$when 10:00", 0 === $i % 2 ? 'Googlebot' : 'GPTBot', 0 === $i % 2 ? 'seo' : 'geo_ai', '/p' . ( $i % 3 ) . '/' );
		}
		$last  = (int) $wpdb->get_var( "SELECT MAX(id) FROM {$schema->visits()}" );
		$store = new Visit_Store( $schema, 0, 3 );
		$store->rollup( true ); // notes the highest id
		$store->rollup( true ); // folds up to it, three rows at a time
		wp_cache_flush();
		$this->assertSame( $last, $store->rolled_up_to() );
		foreach ( array( $schema->daily_bots(), $schema->daily_paths(), $schema->monthly_paths() ) as $table ) {
			$this->assertSame( 11, (int) $wpdb->get_var( "SELECT SUM(visits) FROM $table" ), $table );
		}
		$stats = $this->keyed( '/stats', array( 'start_date' => wp_date( 'Y-m-d', strtotime( '-3 days' ) ) ) );
		$this->assertSame( 11, $stats['total_visits'] );
		$this->assertSame( array( 4, 4, 3 ), array_column( $stats['top_urls'], 'count' ) );
	}
}
