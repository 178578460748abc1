<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * A pair of page sum tables, by day and by month, with the condition that
 * picks the rows wanted; the same condition picks them among the raw visits
 * not folded yet. Every pair keys its rows by the address's hash; all but
 * the pages of every bot also by status.
 */
final class Page_Sums {
	private function __construct(
		public readonly string $daily,
		public readonly string $monthly,
		public readonly string $condition = ''
	) {}

	/** Every crawler's pages. */
	public static function pages( Schema $schema ): self {
		return new self( $schema->daily_paths(), $schema->monthly_paths() );
	}

	/** One bot's pages, by status. */
	public static function pages_of( Schema $schema, string $bot ): self {
		return new self( $schema->daily_bot_paths(), $schema->monthly_bot_paths(), $GLOBALS['wpdb']->prepare( ' AND bot_name = %s', $bot ) );
	}

	/** The pages answered 4xx or 5xx, by status, of every crawler. */
	public static function errors( Schema $schema ): self {
		return new self( $schema->daily_errors(), $schema->monthly_errors(), ' AND ' . Answer_Sums::ERRORS );
	}

	/**
	 * A derived table of ($columns) rows that add up to the page visits of
	 * [$start, $end] rolled up so far: whole months from the monthly sums,
	 * the days before and after them from the daily ones. A month the range
	 * cuts is still read whole when its days outside the range hold none of
	 * the rows wanted (a range that ends today, a site that began recording
	 * in the month): MariaDB decides which of the two to read before reading
	 * either, so the cheap case costs a look at an empty range of days.
	 *
	 * @param string $columns url_hash, visits, perhaps url and status
	 * @param string $only    a prepared further condition, or ''
	 */
	public function rows( string $start, string $end, string $columns, string $only = '' ): string {
		global $wpdb;
		$only        = $this->condition . $only;
		$utc         = new \DateTimeZone( 'UTC' );
		$from        = new \DateTimeImmutable( $start, $utc );
		$to          = new \DateTimeImmutable( $end, $utc );
		$first_month = $from->modify( 'first day of this month' );
		$last_month  = $to->modify( 'first day of this month' );
		$whole_from  = '01' === $from->format( 'd' ) ? $first_month : $first_month->modify( '+1 month' );
		$whole_to    = $to->format( 'Y-m-d' ) === $to->modify( 'last day of this month' )->format( 'Y-m-d' ) ? $last_month : $last_month->modify( '-1 month' );
		$day         = static fn( \DateTimeImmutable $d ) => $d->format( 'Y-m-d' );
		$days        = fn( string $a, string $b ) => $wpdb->prepare( "SELECT $columns FROM {$this->daily} WHERE day BETWEEN %s AND %s", $a, $b ) . $only;
		$parts       = array();
		if ( $whole_from <= $whole_to ) {
			$parts[] = $wpdb->prepare( "SELECT $columns FROM {$this->monthly} WHERE month BETWEEN %s AND %s", $day( $whole_from ), $day( $whole_to ) ) . $only;
		}
		// The months the range cuts: the first, and the last when it is another.
		foreach ( array_unique( array( $day( $first_month ), $day( $last_month ) ) ) as $month ) {
			if ( $month >= $day( $whole_from ) && $month <= $day( $whole_to ) ) {
				continue;
			}
			$month_start = new \DateTimeImmutable( $month, $utc );
			$outside     = array();
			if ( $from > $month_start ) {
				$outside[] = $wpdb->prepare( 'day BETWEEN %s AND %s', $month, $day( $from->modify( '-1 day' ) ) );
			}
			$month_end = $month_start->modify( 'last day of this month' );
			if ( $to < $month_end ) {
				$outside[] = $wpdb->prepare( 'day BETWEEN %s AND %s', $day( $to->modify( '+1 day' ) ), $day( $month_end ) );
			}
			$elsewhere = "EXISTS (SELECT 1 FROM {$this->daily} WHERE (" . implode( ' OR ', $outside ) . ")$only)";
			$parts[]   = $wpdb->prepare( "SELECT $columns FROM {$this->monthly} WHERE month = %s", $month ) . "$only AND NOT $elsewhere";
			$parts[]   = $days( $day( max( $from, $month_start ) ), $day( min( $to, $month_end ) ) ) . " AND $elsewhere";
		}
		return '(' . implode( ' UNION ALL ', $parts ) . ') AS paths';
	}
}
