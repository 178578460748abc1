<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Calendar days ("Y-m-d") in the site's time zone. Days are plain texts so
 * they compare as strings and go to MySQL DATE columns unchanged.
 */
final class Dates {
	public static function is_day( mixed $text ): bool {
		if ( ! is_string( $text ) || 1 !== preg_match( '/^([1-9]\d{3})-(\d{2})-(\d{2})$/D', $text, $m ) ) {
			return false;
		}
		return checkdate( (int) $m[2], (int) $m[3], (int) $m[1] );
	}

	public static function today( \DateTimeZone $zone ): string {
		return self::day_of( time(), $zone );
	}

	public static function day_of( int $timestamp, \DateTimeZone $zone ): string {
		return ( new \DateTimeImmutable( '@' . $timestamp ) )->setTimezone( $zone )->format( 'Y-m-d' );
	}

	public static function add_days( string $day, int $days ): string {
		return ( new \DateTimeImmutable( $day . ' 00:00:00', new \DateTimeZone( 'UTC' ) ) )
			->modify( sprintf( '%+d days', $days ) )->format( 'Y-m-d' );
	}

	/** Number of days from $start to $end, both counted. */
	public static function span( string $start, string $end ): int {
		$utc = new \DateTimeZone( 'UTC' );
		$a   = new \DateTimeImmutable( $start, $utc );
		$b   = new \DateTimeImmutable( $end, $utc );
		return (int) round( ( $b->getTimestamp() - $a->getTimestamp() ) / 86400 ) + 1;
	}

	/** "Y-m-d H:i:s" in UTC (as stored) to the same form in $zone. */
	public static function utc_to_local( string $utc_datetime, \DateTimeZone $zone ): string {
		return ( new \DateTimeImmutable( $utc_datetime, new \DateTimeZone( 'UTC' ) ) )->setTimezone( $zone )->format( 'Y-m-d H:i:s' );
	}
}
