<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * A network of sites: each site has its own tables (under its own prefix),
 * key, settings and scheduled tasks. Sites made after a network activation
 * are set up as they are made; a deleted site's tables go with it.
 */
final class Network {
	public function __construct( private Plugin $plugin ) {}

	public function register(): void {
		// After core has made the site's own tables (priority 10).
		add_action( 'wp_initialize_site', array( $this, 'set_up_site' ), 20 );
		add_filter( 'wpmu_drop_tables', array( $this, 'tables_to_drop' ), 10, 2 );
		if ( is_network_admin() ) {
			( new Admin\Network_Page( $this->plugin ) )->register();
		}
	}

	public function set_up_site( \WP_Site $site ): void {
		if ( ! self::active_for_network() ) {
			return;
		}
		switch_to_blog( (int) $site->blog_id );
		try {
			$this->plugin->install();
		} finally {
			restore_current_blog();
		}
	}

	/** Core drops a deleted site's own tables; ours are added to its list. */
	public function tables_to_drop( array $tables, int $site_id ): array {
		switch_to_blog( $site_id );
		try {
			return array_merge( $tables, $this->plugin->schema()->tables() );
		} finally {
			restore_current_blog();
		}
	}

	/** Runs $work on each site in turn (the first $limit ones when given). */
	public static function each_site( callable $work, ?int $limit = null ): void {
		foreach ( get_sites( array( 'fields' => 'ids', 'number' => $limit ) ) as $id ) {
			switch_to_blog( (int) $id );
			try {
				$work();
			} finally {
				restore_current_blog();
			}
		}
	}

	/**
	 * Our tables of sites that no longer exist (deleted while the plugin was
	 * not loaded): any "{base prefix}{id}_crawlwatch_…" table of the network.
	 */
	public static function drop_orphan_tables(): void {
		global $wpdb;
		$names   = array_map( static fn( $table ) => substr( $table, strlen( $wpdb->prefix ) ), Plugin::instance()->schema()->tables() );
		$pattern = '/^' . preg_quote( $wpdb->base_prefix, '/' ) . '(\d+_)?(' . implode( '|', array_map( static fn( $n ) => preg_quote( $n, '/' ), $names ) ) . ')$/D';
		foreach ( $wpdb->get_col( $wpdb->prepare( 'SHOW TABLES LIKE %s', $wpdb->esc_like( $wpdb->base_prefix ) . '%crawlwatch%' ) ) as $table ) {
			if ( 1 === preg_match( $pattern, $table ) ) {
				$wpdb->query( "DROP TABLE IF EXISTS `$table`" ); // phpcs:ignore WordPress.DB.PreparedSQL -- a name matched against our own.
			}
		}
	}

	private static function active_for_network(): bool {
		require_once ABSPATH . 'wp-admin/includes/plugin.php';
		return is_plugin_active_for_network( plugin_basename( CRAWLWATCH_MONITOR_FILE ) );
	}
}
