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
 */
final class Sum_Moves {
	/** @var array<string, int[]> "day\0bot\0category" => visits, verified, impostor, disallowed */
	private array $bots = array();
	/** @var array<string, int> "day\0url" => visits */
	private array $paths = array();

	public function __construct( private Schema $schema, private string $guard ) {}

	/** @param array $row a raw visit (day, bot_name, category, url, verification, disallowed) */
	public function take_out( array $row, bool $with_paths ): void {
		$this->add( $row, -1 );
		if ( $with_paths ) {
			$key                 = $row['day'] . "\0" . $row['url'];
			$this->paths[ $key ] = ( $this->paths[ $key ] ?? 0 ) - 1;
		}
	}

	public function put_in( array $row ): void {
		$this->add( $row, 1 );
	}

	private function add( array $row, int $sign ): void {
		$key    = $row['day'] . "\0" . $row['bot_name'] . "\0" . $row['category'];
		$counts = $this->bots[ $key ] ?? array( 0, 0, 0, 0 );
		$counts[0] += $sign;
		$counts[1] += Verification::VERIFIED === $row['verification'] ? $sign : 0;
		$counts[2] += Verification::IMPOSTOR === $row['verification'] ? $sign : 0;
		$counts[3] += (int) $row['disallowed'] ? $sign : 0;
		$this->bots[ $key ] = $counts;
	}

	/** Writes the net changes; false when a statement failed. */
	public function apply(): bool {
		$ok   = true;
		$days = array();
		foreach ( $this->bots as $key => [ $visits, $verified, $impostor, $disallowed ] ) {
			$where  = array_combine( array( 'day', 'bot_name', 'category' ), explode( "\0", $key ) );
			$days[] = $where['day'];
			$ok     = $ok && $this->change( $this->schema->daily_bots(), $where, array( 'visits' => $visits ) );
			$ok     = $ok && $this->change( $this->schema->daily_checks(), $where, array( 'verified' => $verified, 'impostor' => $impostor, 'disallowed' => $disallowed ) );
		}
		foreach ( $this->paths as $key => $visits ) {
			[ $day, $url ] = explode( "\0", $key, 2 );
			$ok            = $ok && $this->change( $this->schema->daily_paths(), array( 'day' => $day, 'url' => $url ), array( 'visits' => $visits ) );
			$ok            = $ok && $this->change( $this->schema->monthly_paths(), array( 'month' => substr( $day, 0, 8 ) . '01', 'url' => $url ), array( 'visits' => $visits ) );
		}
		if ( $days ) {
			$ok = $ok && $this->drop_empty( $days );
		}
		return $ok;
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

	/** @param string[] $days */
	private function drop_empty( array $days ): bool {
		global $wpdb;
		$days   = array_values( array_unique( $days ) );
		$months = array_values( array_unique( array_map( static fn( $day ) => substr( $day, 0, 8 ) . '01', $days ) ) );
		$empty  = array(
			array( $this->schema->daily_bots(), 'day', $days, 'visits = 0' ),
			array( $this->schema->daily_checks(), 'day', $days, 'verified = 0 AND impostor = 0 AND disallowed = 0' ),
			array( $this->schema->daily_paths(), 'day', $days, 'visits = 0' ),
			array( $this->schema->monthly_paths(), 'month', $months, 'visits = 0' ),
		);
		foreach ( $empty as [ $table, $column, $values, $zero ] ) {
			$in = implode( ', ', array_fill( 0, count( $values ), '%s' ) );
			if ( false === $wpdb->query( $wpdb->prepare( "DELETE FROM $table WHERE $column IN ($in) AND $zero AND {$this->guard}", $values ) ) ) {
				return false;
			}
		}
		return true;
	}
}
