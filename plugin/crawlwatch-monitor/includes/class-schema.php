<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The plugin's tables and their versioned upgrade. Raw visits are kept for
 * the retention period; the daily tables keep their sums for good, so reports
 * over years read a few rows per day instead of every visit. Pages also have
 * monthly sums: a site has thousands of them, and a year of daily rows per
 * page is too many to add up for one answer. People sent by AI assistants
 * are counted straight into a daily table: there are no raw rows of them.
 */
final class Schema {
	public const VERSION        = 3;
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

	/** People sent by an AI assistant, per day, assistant and landing path. */
	public function daily_referrals(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_daily_referrals';
	}

	/** @return string[] */
	public function tables(): array {
		return array( $this->visits(), $this->daily_bots(), $this->daily_paths(), $this->monthly_paths(), $this->daily_referrals() );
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
				"CREATE TABLE {$this->daily_referrals()} (
  day date NOT NULL,
  source varchar(64) NOT NULL,
  operator varchar(64) NOT NULL,
  path_hash binary(16) NOT NULL,
  path $url,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (day,source,operator,path_hash)
) $charset;",
			)
		);
		update_option( self::VERSION_OPTION, self::VERSION );
	}

	public function drop(): void {
		global $wpdb;
		foreach ( $this->tables() as $table ) {
			$wpdb->query( "DROP TABLE IF EXISTS `$table`" ); // phpcs:ignore WordPress.DB.PreparedSQL -- table names are ours.
		}
		delete_option( self::VERSION_OPTION );
	}
}
