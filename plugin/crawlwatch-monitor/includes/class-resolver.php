<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * DNS as the crawler check needs it. Null means the answer could not be had
 * (time-out, server failure): a check that meets it stays undecided.
 */
interface Resolver {
	/** The host name of an address (its first PTR record), '' when it has none, null on failure. */
	public function reverse( string $address ): ?string;

	/** @return string[]|null the IPv4 and IPv6 addresses of a host ([] when none), null on failure */
	public function forward( string $host ): ?array;
}
