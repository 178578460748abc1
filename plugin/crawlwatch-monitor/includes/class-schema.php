<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The plugin's tables and their versioned upgrade. Raw visits are kept for
 * the retention period; the daily tables keep their sums for good, so reports
 * over years read a few rows per day instead of every visit. Pages also have
 * monthly sums: a site has thousands of them, and a year of daily rows per
 * page is too many to add up for one answer.
 */
final class Schema {
	public const VERSION        = 2;
	public const VERSION_OPTION = 'crawlwatch_monitor_db_version';

	public function visits(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_visits';
	}

	public function daily_bots(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_daily_bots';
	}

	public function daily_paths(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_daily_paths';
	}

	/** Keyed by the month's first day. */
	public function monthly_paths(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_monthly_paths';
	}

	/** @return string[] */
	public function tables(): array {
		return array( $this->visits(), $this->daily_bots(), $this->daily_paths(), $this->monthly_paths() );
	}

	/** Runs on every load; costs one look at an autoloaded option when nothing changed. */
	public function maybe_upgrade(): void {
		if ( (int) get_option( self::VERSION_OPTION, 0 ) !== self::VERSION ) {
			$this->upgrade();
		}
	}

	public function upgrade(): void {
		global $wpdb;
		require_once ABSPATH . 'wp-admin/includes/upgrade.php';
		$charset = $wpdb->get_charset_collate();
		// Addresses are stored percent-encoded, so ASCII with byte comparison:
		// "/Page" and "/page" are two pages.
		$url = 'varchar(2000) CHARACTER SET ascii COLLATE ascii_bin NOT NULL';
		dbDelta(
			array(
				"CREATE TABLE {$this->visits()} (
  id bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  visited_at datetime NOT NULL,
  day date NOT NULL,
  bot_name varchar(64) NOT NULL,
  category varchar(16) NOT NULL,
  url $url,
  status smallint(5) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (id),
  KEY day_id (day,id),
  KEY category_day_id (category,day,id)
) $charset;",
				"CREATE TABLE {$this->daily_bots()} (
  day date NOT NULL,
  bot_name varchar(64) NOT NULL,
  category varchar(16) NOT NULL,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (day,bot_name,category)
) $charset;",
				"CREATE TABLE {$this->daily_paths()} (
  day date NOT NULL,
  url_hash binary(16) NOT NULL,
  url $url,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (day,url_hash)
) $charset;",
				"CREATE TABLE {$this->monthly_paths()} (
  month date NOT NULL,
  url_hash binary(16) NOT NULL,
  url $url,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (month,url_hash),
  KEY url_hash (url_hash)
) $charset;",
			)
		);
		if ( 1 === (int) get_option( self::VERSION_OPTION, 0 ) && ! $this->fill_monthly_paths() ) {
			return; // Tried again on the next load: the version stays.
		}
		update_option( self::VERSION_OPTION, self::VERSION );
	}

	/**
	 * From version 1: the monthly sums of what the daily table holds, taken
	 * under the rollup's lock so no rollup adds to both meanwhile.
	 */
	private function fill_monthly_paths(): bool {
		global $wpdb;
		if ( '1' !== (string) $wpdb->get_var( $wpdb->prepare( 'SELECT GET_LOCK(%s, 30)', Visit_Store::LOCK ) ) ) {
			return false;
		}
		try {
			$wpdb->query( "DELETE FROM {$this->monthly_paths()}" );
			return false !== $wpdb->query(
				"INSERT INTO {$this->monthly_paths()} (month, url_hash, url, visits)
				SELECT DATE_FORMAT(day, '%Y-%m-01'), url_hash, MIN(url), SUM(visits) FROM {$this->daily_paths()}
				GROUP BY DATE_FORMAT(day, '%Y-%m-01'), url_hash"
			);
		} finally {
			$wpdb->query( $wpdb->prepare( 'SELECT RELEASE_LOCK(%s)', Visit_Store::LOCK ) );
		}
	}

	public function drop(): void {
		global $wpdb;
		foreach ( $this->tables() as $table ) {
			$wpdb->query( "DROP TABLE IF EXISTS `$table`" ); // phpcs:ignore WordPress.DB.PreparedSQL -- table names are ours.
		}
		delete_option( self::VERSION_OPTION );
	}
}
