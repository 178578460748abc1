<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * What the fold adds, beside the visits per bot and per page, about the
 * answers crawlers got: visits per status class, each bot's pages with their
 * status, the pages answered 4xx or 5xx, and each bot's first and last day.
 * The statements are the fold's (and the backfill's) to run inside their own
 * pinned transaction; each is an upsert that adds the rows of one batch.
 */
final class Answer_Sums {
	/** The statuses counted as errors: 4xx and 5xx. */
	public const ERRORS = 'status BETWEEN 400 AND 599';

	public function __construct( private Schema $schema ) {}

	/**
	 * The upserts adding the raw rows of $rows ("FROM … WHERE …", prepared)
	 * to the status and page sums.
	 *
	 * @return string[]
	 */
	public function statements( string $rows ): array {
		$month  = "DATE_FORMAT(day, '%Y-%m-01')";
		$errors = "$rows AND " . self::ERRORS;
		$add    = 'ON DUPLICATE KEY UPDATE visits = visits + VALUES(visits)';
		return array(
			"INSERT INTO {$this->schema->daily_statuses()} (day, status_class, visits)
			SELECT day, status DIV 100, COUNT(*) $rows GROUP BY day, status DIV 100 $add",
			"INSERT INTO {$this->schema->daily_bot_paths()} (bot_name, day, url_hash, status, url, visits)
			SELECT bot_name, day, UNHEX(MD5(url)), status, MIN(url), COUNT(*) $rows GROUP BY bot_name, day, UNHEX(MD5(url)), status $add",
			"INSERT INTO {$this->schema->monthly_bot_paths()} (bot_name, month, url_hash, status, url, visits)
			SELECT bot_name, $month, UNHEX(MD5(url)), status, MIN(url), COUNT(*) $rows GROUP BY bot_name, $month, UNHEX(MD5(url)), status $add",
			"INSERT INTO {$this->schema->daily_errors()} (day, url_hash, status, url, visits)
			SELECT day, UNHEX(MD5(url)), status, MIN(url), COUNT(*) $errors GROUP BY day, UNHEX(MD5(url)), status $add",
			"INSERT INTO {$this->schema->monthly_errors()} (month, url_hash, status, url, visits)
			SELECT $month, UNHEX(MD5(url)), status, MIN(url), COUNT(*) $errors GROUP BY $month, UNHEX(MD5(url)), status $add",
		);
	}

	/**
	 * The upsert moving each bot's first and last day to take in $rows (a
	 * "FROM … WHERE …" of raw visits or of the daily bot sums). It only
	 * widens the days, so running it twice over the same rows changes nothing.
	 */
	public function seen_statement( string $rows ): string {
		return "INSERT INTO {$this->schema->bots_seen()} (bot_name, first_seen, last_seen)
			SELECT bot_name, MIN(day), MAX(day) $rows GROUP BY bot_name
			ON DUPLICATE KEY UPDATE first_seen = LEAST(first_seen, VALUES(first_seen)), last_seen = GREATEST(last_seen, VALUES(last_seen))";
	}
}
