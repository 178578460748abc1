<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * A set of IPv4 and IPv6 ranges (CIDR) and the question "is this address in
 * one of them". Ranges are kept as sorted, merged [first, last] pairs of
 * packed addresses, so a lookup is a binary search of string comparisons.
 */
final class Address_Ranges {
	/** @var array<int, array{0: string, 1: string}> sorted, non-overlapping, all of one length per family */
	private array $spans = array();

	/** @param string[] $cidrs ranges such as "66.249.64.0/27" or "2001:4860:4801:10::/64"; a bare address is a range of one */
	public function __construct( array $cidrs ) {
		$spans = array();
		foreach ( $cidrs as $cidr ) {
			$span = self::span( (string) $cidr );
			if ( null !== $span ) {
				$spans[] = $span;
			}
		}
		// IPv4 (4 bytes) sorts before IPv6 (16 bytes) once the length leads the key.
		usort( $spans, static fn( $a, $b ) => array( strlen( $a[0] ), $a[0] ) <=> array( strlen( $b[0] ), $b[0] ) );
		foreach ( $spans as $span ) {
			$last = count( $this->spans ) - 1;
			if ( $last >= 0 && strlen( $this->spans[ $last ][0] ) === strlen( $span[0] ) && strcmp( $span[0], $this->spans[ $last ][1] ) <= 0 ) {
				if ( strcmp( $span[1], $this->spans[ $last ][1] ) > 0 ) {
					$this->spans[ $last ][1] = $span[1];
				}
				continue;
			}
			$this->spans[] = $span;
		}
	}

	/** One range a line, blank lines and "#" comments allowed; null when a line is not a range. */
	public static function parse_lines( string $text ): ?self {
		$cidrs = array();
		foreach ( preg_split( '/\R/', $text ) as $line ) {
			$line = trim( $line );
			if ( '' === $line || str_starts_with( $line, '#' ) ) {
				continue;
			}
			if ( null === self::span( $line ) ) {
				return null;
			}
			$cidrs[] = $line;
		}
		return new self( $cidrs );
	}

	public function contains( string $address ): bool {
		$packed = self::pack( $address );
		if ( null === $packed ) {
			return false;
		}
		$low  = 0;
		$high = count( $this->spans ) - 1;
		$size = strlen( $packed );
		while ( $low <= $high ) {
			$middle         = ( $low + $high ) >> 1;
			[ $first, $last ] = $this->spans[ $middle ];
			$order          = strlen( $first ) <=> $size ?: strcmp( $first, $packed );
			if ( $order > 0 ) {
				$high = $middle - 1;
			} elseif ( strlen( $last ) === $size && strcmp( $packed, $last ) <= 0 ) {
				return true;
			} else {
				$low = $middle + 1;
			}
		}
		return false;
	}

	public function count(): int {
		return count( $this->spans );
	}

	public function is_empty(): bool {
		return array() === $this->spans;
	}

	/**
	 * An address in packed form, IPv4 as 4 bytes (an IPv4-mapped IPv6 address
	 * too), IPv6 as 16; null for anything else.
	 */
	public static function pack( string $address ): ?string {
		$address = trim( $address );
		if ( '' === $address || strlen( $address ) > 45 || false === filter_var( $address, FILTER_VALIDATE_IP ) ) {
			return null;
		}
		$packed = inet_pton( $address );
		if ( false === $packed ) {
			return null;
		}
		if ( 16 === strlen( $packed ) && str_starts_with( $packed, str_repeat( "\0", 10 ) . "\xff\xff" ) ) {
			return substr( $packed, 12 );
		}
		return $packed;
	}

	/** The canonical text of an address (IPv4-mapped IPv6 as IPv4), or null. */
	public static function normalise( string $address ): ?string {
		$packed = self::pack( $address );
		return null === $packed ? null : (string) inet_ntop( $packed );
	}

	/** @return array{0: string, 1: string}|null the first and last packed address of a CIDR */
	private static function span( string $cidr ): ?array {
		$parts = explode( '/', trim( $cidr ), 2 );
		$first = self::pack( $parts[0] );
		if ( null === $first ) {
			return null;
		}
		$bits = 8 * strlen( $first );
		if ( isset( $parts[1] ) ) {
			if ( 1 !== preg_match( '/^\d{1,3}$/', $parts[1] ) || (int) $parts[1] > $bits ) {
				return null;
			}
			// A mapped IPv6 range "::ffff:1.2.3.0/120" counts its prefix over 128 bits.
			$prefix = (int) $parts[1] - ( 4 === strlen( $first ) && str_contains( $parts[0], ':' ) ? 96 : 0 );
			if ( $prefix < 0 ) {
				return null;
			}
		} else {
			$prefix = $bits;
		}
		$mask = '';
		for ( $byte = 0; $byte < strlen( $first ); $byte++ ) {
			$keep  = max( 0, min( 8, $prefix - 8 * $byte ) );
			$mask .= chr( ( 0xff << ( 8 - $keep ) ) & 0xff );
		}
		$start = $first & $mask;
		return array( $start, $start | ~$mask );
	}
}
