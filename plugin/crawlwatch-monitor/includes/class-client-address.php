<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The address a request came from, for the crawler check only: used in
 * memory, never stored or logged.
 *
 * It is REMOTE_ADDR, unless the owner named trusted proxies and the header
 * they write: then, for a request that reaches us from a trusted proxy, the
 * header's right-most address that is not itself a trusted proxy. The left
 * part of such a header is whatever the client sent, so it is never read
 * past the first address a trusted proxy did not add; and a request that does
 * not come from a trusted proxy has its header ignored, forged or not.
 */
final class Client_Address {
	public function __construct( private Settings $settings ) {}

	/** @param array $server $_SERVER or its like */
	public function resolve( array $server ): ?string {
		$remote = Address_Ranges::normalise( (string) ( $server['REMOTE_ADDR'] ?? '' ) );
		$header = $this->settings->client_ip_header();
		$proxies = $this->settings->trusted_proxies();
		if ( null === $remote || '' === $header || array() === $proxies ) {
			return $remote;
		}
		$trusted = new Address_Ranges( $proxies );
		if ( ! $trusted->contains( $remote ) ) {
			return $remote;
		}
		$value = $server[ 'HTTP_' . strtoupper( str_replace( '-', '_', $header ) ) ] ?? '';
		if ( ! is_string( $value ) || '' === trim( $value ) ) {
			return $remote;
		}
		$hops = array_reverse( explode( ',', substr( $value, 0, 2048 ) ) );
		$last = $remote;
		foreach ( $hops as $hop ) {
			$address = self::hop_address( $hop );
			if ( null === $address ) {
				// Garbage where a proxy should have written an address: nothing here can be relied on.
				return null;
			}
			if ( ! $trusted->contains( $address ) ) {
				return $address;
			}
			$last = $address;
		}
		return $last;
	}

	/** One element of X-Forwarded-For ("1.2.3.4", "1.2.3.4:80", "[::1]:80") or of Forwarded ("for=…;proto=…"). */
	private static function hop_address( string $hop ): ?string {
		$hop = trim( $hop );
		if ( 1 === preg_match( '/(?:^|;)\s*for\s*=\s*"?([^";]+)"?/i', $hop, $found ) ) {
			$hop = trim( $found[1] );
		}
		if ( 1 === preg_match( '/^\[([0-9a-f:.]+)\](?::\d+)?$/i', $hop, $found ) ) {
			$hop = $found[1];
		} elseif ( 1 === preg_match( '/^(\d{1,3}(?:\.\d{1,3}){3}):\d+$/', $hop, $found ) ) {
			$hop = $found[1];
		}
		return Address_Ranges::normalise( $hop );
	}
}
