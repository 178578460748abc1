<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Moves counted raw visits between rows of the daily sums, for the
 * Reclassifier: each visit taken out of the sums it was counted in and,
 * under its new name, put into others. The changes are netted per sum row
 * and written inside the caller's pinned transaction (every statement
 * carries its guard); rows left at zero are deleted, as the fold never
 * writes such rows.
 *
 * The answer sums (see Answer_Sums) count a visit only once the fold or the
 * backfill after the upgrade has reached it; the caller says which visits
 * they count. Each bot's first and last day are then read again from the
 * daily bot sums, for every name that lost or gained visits.
 */
final class Sum_Moves {
	/** @var array<string, int[]> "day\0bot\0category" => visits, verified, impostor, disallowed */
	private array $bots = array();
	/** @var array<string, int> "day\0url" => visits */
	private array $paths = array();
	/** @var array<string, int> "bot\0day\0status\0url" => visits */
	private array $bot_paths = array();
	/** @var array<string, int> "day\0status class" => visits */
	private array $classes = array();
	/** @var array<string, int> "day\0status\0url" => visits, of the pages answered 4xx or 5xx */
	private array $errors = array();

	public function __construct( private Schema $schema, private string $guard ) {}

	/**
	 * @param array $row     a raw visit (day, bot_name, category, url, status, verification, disallowed)
	 * @param bool  $gone    the visit leaves every sum (its pages too), not only its bot's
	 * @param bool  $answers the answer sums count it
	 */
	public function take_out( array $row, bool $gone, bool $answers ): void {
		$this->add( $row, -1, $answers );
		if ( $gone ) {
			$key                 = $row['day'] . "\0" . $row['url'];
			$this->paths[ $key ] = ( $this->paths[ $key ] ?? 0 ) - 1;
			if ( $answers ) {
				$status                = (int) $row['status'];
				$key                   = $row['day'] . "\0" . intdiv( $status, 100 );
				$this->classes[ $key ] = ( $this->classes[ $key ] ?? 0 ) - 1;
				if ( $status >= 400 && $status <= 599 ) {
					$key                  = $row['day'] . "\0" . $status . "\0" . $row['url'];
					$this->errors[ $key ] = ( $this->errors[ $key ] ?? 0 ) - 1;
				}
			}
		}
	}

	public function put_in( array $row, bool $answers ): void {
		$this->add( $row, 1, $answers );
	}

	private function add( array $row, int $sign, bool $answers ): void {
		$key    = $row['day'] . "\0" . $row['bot_name'] . "\0" . $row['category'];
		$counts = $this->bots[ $key ] ?? array( 0, 0, 0, 0 );
		$counts[0] += $sign;
		$counts[1] += Verification::VERIFIED === $row['verification'] ? $sign : 0;
		$counts[2] += Verification::IMPOSTOR === $row['verification'] ? $sign : 0;
		$counts[3] += (int) $row['disallowed'] ? $sign : 0;
		$this->bots[ $key ] = $counts;
		if ( $answers ) {
			$key                     = $row['bot_name'] . "\0" . $row['day'] . "\0" . (int) $row['status'] . "\0" . $row['url'];
			$this->bot_paths[ $key ] = ( $this->bot_paths[ $key ] ?? 0 ) + $sign;
		}
	}

	/** Writes the net changes; false when a statement failed. */
	public function apply(): bool {
		$ok    = true;
		$days  = array();
		$names = array();
		foreach ( $this->bots as $key => [ $visits, $verified, $impostor, $disallowed ] ) {
			$where   = array_combine( array( 'day', 'bot_name', 'category' ), explode( "\0", $key ) );
			$days[]  = $where['day'];
			$names[] = $where['bot_name'];
			$ok      = $ok && $this->change( $this->schema->daily_bots(), $where, array( 'visits' => $visits ) );
			$ok      = $ok && $this->change( $this->schema->daily_checks(), $where, array( 'verified' => $verified, 'impostor' => $impostor, 'disallowed' => $disallowed ) );
		}
		foreach ( $this->paths as $key => $visits ) {
			[ $day, $url ] = explode( "\0", $key, 2 );
			$ok            = $ok && $this->change_by_day( $this->schema->daily_paths(), $this->schema->monthly_paths(), $day, array( 'url' => $url ), $visits );
		}
		foreach ( $this->bot_paths as $key => $visits ) {
			[ $bot, $day, $status, $url ] = explode( "\0", $key, 4 );
			$ok                           = $ok && $this->change_by_day( $this->schema->daily_bot_paths(), $this->schema->monthly_bot_paths(), $day, array( 'bot_name' => $bot, 'url' => $url, 'status' => $status ), $visits );
		}
		foreach ( $this->classes as $key => $visits ) {
			[ $day, $class ] = explode( "\0", $key );
			$ok              = $ok && $this->change( $this->schema->daily_statuses(), array( 'day' => $day, 'status_class' => $class ), array( 'visits' => $visits ) );
		}
		foreach ( $this->errors as $key => $visits ) {
			[ $day, $status, $url ] = explode( "\0", $key, 3 );
			$ok                     = $ok && $this->change_by_day( $this->schema->daily_errors(), $this->schema->monthly_errors(), $day, array( 'url' => $url, 'status' => $status ), $visits );
		}
		if ( $days ) {
			$ok = $ok && $this->drop_empty( $days, $names );
			$ok = $ok && $this->days_seen_again( $names );
		}
		return $ok;
	}

	/** The same change to a daily sum row and to its month's row. */
	private function change_by_day( string $daily, string $monthly, string $day, array $where, int $visits ): bool {
		return $this->change( $daily, array( 'day' => $day ) + $where, array( 'visits' => $visits ) )
			&& $this->change( $monthly, array( 'month' => substr( $day, 0, 8 ) . '01' ) + $where, array( 'visits' => $visits ) );
	}

	/**
	 * Adds each change to its column of one sum row, made first when missing.
	 *
	 * @param array<string, string> $where the row's key columns; "url" stands for url_hash
	 * @param array<string, int>    $changes column => amount, negative to take out
	 */
	private function change( string $table, array $where, array $changes ): bool {
		global $wpdb;
		$changes = array_filter( $changes );
		if ( ! $changes ) {
			return true;
		}
		$keys  = array();
		$match = array();
		foreach ( $where as $column => $value ) {
			if ( 'url' === $column ) {
				$keys['url_hash'] = $wpdb->prepare( 'UNHEX(MD5(%s))', $value );
				$keys['url']      = $wpdb->prepare( '%s', $value );
			} else {
				$keys[ $column ] = $wpdb->prepare( '%s', $value );
			}
		}
		foreach ( $keys as $column => $value ) {
			if ( 'url' !== $column ) {
				$match[] = "$column = $value";
			}
		}
		$match = implode( ' AND ', $match ) . ' AND ' . $this->guard;
		if ( max( $changes ) > 0 ) {
			// A name the batch brings may have no row on that day yet.
			$made = $wpdb->query(
				"INSERT IGNORE INTO $table (" . implode( ', ', array_keys( $keys ) ) . ') SELECT ' . implode( ', ', $keys ) . " FROM DUAL WHERE {$this->guard}"
			);
			if ( false === $made ) {
				return false;
			}
		}
		$set = array();
		foreach ( $changes as $column => $amount ) {
			$set[] = sprintf( '%1$s = %1$s %2$s %3$d', $column, $amount > 0 ? '+' : '-', abs( $amount ) );
		}
		return 1 === $wpdb->query( "UPDATE $table SET " . implode( ', ', $set ) . " WHERE $match" );
	}

	/**
	 * @param string[] $days
	 * @param string[] $names the bots whose rows changed: a bot's pages lead with its name
	 */
	private function drop_empty( array $days, array $names ): bool {
		global $wpdb;
		$days   = array_values( array_unique( $days ) );
		$months = array_values( array_unique( array_map( static fn( $day ) => substr( $day, 0, 8 ) . '01', $days ) ) );
		$names  = array_values( array_unique( $names ) );
		$empty  = array(
			array( $this->schema->daily_bots(), 'day', $days, 'visits = 0' ),
			array( $this->schema->daily_checks(), 'day', $days, 'verified = 0 AND impostor = 0 AND disallowed = 0' ),
			array( $this->schema->daily_paths(), 'day', $days, 'visits = 0' ),
			array( $this->schema->monthly_paths(), 'month', $months, 'visits = 0' ),
			array( $this->schema->daily_statuses(), 'day', $days, 'visits = 0' ),
			array( $this->schema->daily_errors(), 'day', $days, 'visits = 0' ),
			array( $this->schema->monthly_errors(), 'month', $months, 'visits = 0' ),
			array( $this->schema->daily_bot_paths(), 'day', $days, 'visits = 0 AND ' . $this->in( 'bot_name', $names ) ),
			array( $this->schema->monthly_bot_paths(), 'month', $months, 'visits = 0 AND ' . $this->in( 'bot_name', $names ) ),
		);
		foreach ( $empty as [ $table, $column, $values, $zero ] ) {
			if ( false === $wpdb->query( "DELETE FROM $table WHERE {$this->in( $column, $values )} AND $zero AND {$this->guard}" ) ) {
				return false;
			}
		}
		return true;
	}

	/**
	 * Each of these bots' first and last day, read again from the daily bot
	 * sums as they now stand: a name that lost its first day's visits starts
	 * later, one that lost them all is seen no more.
	 *
	 * @param string[] $names
	 */
	private function days_seen_again( array $names ): bool {
		global $wpdb;
		$names = $this->in( 'bot_name', array_values( array_unique( $names ) ) );
		return false !== $wpdb->query( "DELETE FROM {$this->schema->bots_seen()} WHERE $names AND {$this->guard}" )
			&& false !== $wpdb->query( ( new Answer_Sums( $this->schema ) )->seen_statement( "FROM {$this->schema->daily_bots()} WHERE $names AND {$this->guard}" ) );
	}

	/** "$column IN (…)" with the values quoted. @param string[] $values */
	private function in( string $column, array $values ): string {
		return $GLOBALS['wpdb']->prepare( "$column IN (" . implode( ', ', array_fill( 0, count( $values ), '%s' ) ) . ')', $values );
	}
}
