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
 *
 * Each step of the upgrade is its own idempotent statement set, run by every
 * upgrade from before it: 4 added the referral counts, 5 what a crawler visit
 * says of itself and of its checks, 6 the sums of the answers crawlers got.
 */
final class Schema {
	public const VERSION        = 6;
	public const VERSION_OPTION = 'crawlwatch_monitor_db_version';
	// Where release 1.0.0 kept the rollup's mark.
	public const LEGACY_ROLLUP_OPTION = 'crawlwatch_monitor_rollup';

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

	/**
	 * One row: how far the daily tables count the raw rows, and who is folding
	 * them. Kept beside the sums, so the mark moves in the same transaction.
	 */
	public function rollup_state(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_rollup';
	}

	/**
	 * Per day and bot, the visits whose crawler was verified or an impostor,
	 * and those robots.txt disallowed; a row only where one of them is not 0.
	 * Keyed like the daily bot sums, which give the visits in all.
	 */
	public function daily_checks(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_daily_checks';
	}

	/** Visits per day and status class (the status's hundreds: 2 for 2xx). */
	public function daily_statuses(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_daily_statuses';
	}

	/** A bot's pages per day, with the status each was answered. */
	public function daily_bot_paths(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_daily_bot_paths';
	}

	/** Keyed by the month's first day. */
	public function monthly_bot_paths(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_monthly_bot_paths';
	}

	/** Pages answered 4xx or 5xx per day, by status, all bots together. */
	public function daily_errors(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_daily_errors';
	}

	/** Keyed by the month's first day. */
	public function monthly_errors(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_monthly_errors';
	}

	/** Each bot's first and last day, over everything folded. */
	public function bots_seen(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_bots_seen';
	}

	/** Wrong keys per minute: one row for the whole site, one per (hashed) address. */
	public function failures(): string {
		return $GLOBALS['wpdb']->prefix . 'crawlwatch_failures';
	}

	/** @return string[] */
	public function tables(): array {
		return array_merge(
			array( $this->visits(), $this->daily_bots(), $this->daily_paths(), $this->monthly_paths(), $this->rollup_state(), $this->failures(), $this->daily_referrals(), $this->daily_checks() ),
			$this->answer_tables()
		);
	}

	/** The tables of schema 6, filled by the fold beside the others. */
	public function answer_tables(): array {
		return array( $this->daily_statuses(), $this->daily_bot_paths(), $this->monthly_bot_paths(), $this->daily_errors(), $this->monthly_errors(), $this->bots_seen() );
	}

	public function upgrade(): void {
		global $wpdb;
		$from = (int) get_option( self::VERSION_OPTION, 0 );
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
				"CREATE TABLE {$this->rollup_state()} (
  id tinyint(3) unsigned NOT NULL,
  done bigint(20) unsigned NOT NULL DEFAULT 0,
  seen bigint(20) unsigned NOT NULL DEFAULT 0,
  seen_at bigint(20) NOT NULL DEFAULT 0,
  ran_at bigint(20) NOT NULL DEFAULT 0,
  claimed_until bigint(20) NOT NULL DEFAULT 0,
  claimed_by bigint(20) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (id)
) $charset;",
				"CREATE TABLE {$this->failures()} (
  bucket char(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  since bigint(20) NOT NULL DEFAULT 0,
  failures int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (bucket)
) $charset;",
			)
		);
		dbDelta( $this->checks_tables( $charset ) );
		$this->create_answer_tables( $url, $charset );
		$this->carry_rollup_state();
		if ( $from > 0 && $from < 6 ) {
			Sums_Backfill::prepare( $this );
		}
		if ( $from > 0 && $from < 3 ) {
			// Release 1.0.0 kept a counter per address as two options each.
			$wpdb->query(
				$wpdb->prepare(
					"DELETE FROM {$wpdb->options} WHERE option_name LIKE %s OR option_name LIKE %s",
					$wpdb->esc_like( '_transient_crawlwatch_monitor_fail_' ) . '%',
					$wpdb->esc_like( '_transient_timeout_crawlwatch_monitor_fail_' ) . '%'
				)
			);
		}
		update_option( self::VERSION_OPTION, self::VERSION );
	}

	/**
	 * What a crawler visit says of itself and of the check made on it (schema
	 * 5), in statements of their own. dbDelta compares each CREATE TABLE with
	 * the table as it is, so the visits' columns given here are only added:
	 * the statement above still defines the rest. Rows of earlier releases
	 * have no user agent, are unverified and counted as allowed.
	 * - user_agent: the crawler's own, cut to what the catalogue reads; a
	 *   person's request is never stored at all;
	 * - verification: verified, impostor or unverified (see Verification);
	 * - disallowed: 1 when the robots.txt served then disallowed that fetch;
	 * - catalogue_version: the catalogue that named the bot, so a newer one
	 *   can name the visit again (see Reclassifier).
	 *
	 * @return string[]
	 */
	private function checks_tables( string $charset ): array {
		$ascii = 'CHARACTER SET ascii COLLATE ascii_bin';
		return array(
			"CREATE TABLE {$this->visits()} (
  id bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  purpose varchar(16) $ascii NOT NULL DEFAULT '',
  user_agent varchar(" . Catalogue::MAX_AGENT_LENGTH . ") $ascii DEFAULT NULL,
  verification varchar(10) $ascii NOT NULL DEFAULT 'unverified',
  disallowed tinyint(1) unsigned NOT NULL DEFAULT 0,
  catalogue_version varchar(40) $ascii NOT NULL DEFAULT '',
  PRIMARY KEY  (id)
) $charset;",
			"CREATE TABLE {$this->daily_checks()} (
  day date NOT NULL,
  bot_name varchar(64) NOT NULL,
  category varchar(16) NOT NULL,
  verified int(10) unsigned NOT NULL DEFAULT 0,
  impostor int(10) unsigned NOT NULL DEFAULT 0,
  disallowed int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (day,bot_name,category)
) $charset;",
		);
	}

	/**
	 * Schema 6's tables. Pages are keyed by their address's hash, with the
	 * address kept beside it as in the other page sums; a bot's pages lead
	 * with the bot, so one bot's rows are read alone.
	 */
	private function create_answer_tables( string $url, string $charset ): void {
		dbDelta(
			array(
				"CREATE TABLE {$this->daily_statuses()} (
  day date NOT NULL,
  status_class tinyint(3) unsigned NOT NULL,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (day,status_class)
) $charset;",
				"CREATE TABLE {$this->daily_bot_paths()} (
  bot_name varchar(64) NOT NULL,
  day date NOT NULL,
  url_hash binary(16) NOT NULL,
  status smallint(5) unsigned NOT NULL,
  url $url,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (bot_name,day,url_hash,status)
) $charset;",
				"CREATE TABLE {$this->monthly_bot_paths()} (
  bot_name varchar(64) NOT NULL,
  month date NOT NULL,
  url_hash binary(16) NOT NULL,
  status smallint(5) unsigned NOT NULL,
  url $url,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (bot_name,month,url_hash,status),
  KEY url_hash (url_hash)
) $charset;",
				"CREATE TABLE {$this->daily_errors()} (
  day date NOT NULL,
  url_hash binary(16) NOT NULL,
  status smallint(5) unsigned NOT NULL,
  url $url,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (day,url_hash,status)
) $charset;",
				"CREATE TABLE {$this->monthly_errors()} (
  month date NOT NULL,
  url_hash binary(16) NOT NULL,
  status smallint(5) unsigned NOT NULL,
  url $url,
  visits int(10) unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY  (month,url_hash,status),
  KEY url_hash (url_hash)
) $charset;",
				"CREATE TABLE {$this->bots_seen()} (
  bot_name varchar(64) NOT NULL,
  first_seen date NOT NULL,
  last_seen date NOT NULL,
  PRIMARY KEY  (bot_name)
) $charset;",
			)
		);
	}

	/**
	 * The state row exists from the start; a site of release 1.0.0 had the
	 * mark in an option, moved here once (INSERT IGNORE: a row already there wins).
	 */
	private function carry_rollup_state(): void {
		global $wpdb;
		$old  = get_option( self::LEGACY_ROLLUP_OPTION );
		$old  = is_array( $old ) ? $old : array();
		$wpdb->query(
			$wpdb->prepare(
				"INSERT IGNORE INTO {$this->rollup_state()} (id, done, seen, seen_at, ran_at) VALUES (1, %d, %d, %d, %d)",
				(int) ( $old['done'] ?? 0 ),
				max( (int) ( $old['done'] ?? 0 ), (int) ( $old['seen'] ?? 0 ) ),
				(int) ( $old['at'] ?? 0 ),
				(int) ( $old['at'] ?? 0 )
			)
		);
		delete_option( self::LEGACY_ROLLUP_OPTION );
	}

	public function drop(): void {
		global $wpdb;
		foreach ( $this->tables() as $table ) {
			$wpdb->query( "DROP TABLE IF EXISTS `$table`" ); // phpcs:ignore WordPress.DB.PreparedSQL -- table names are ours.
		}
		delete_option( self::VERSION_OPTION );
	}
}
