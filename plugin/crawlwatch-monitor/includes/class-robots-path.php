<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The octets robots.txt rules and request paths are compared in. Both sides
 * go through the same form, so that a rule and an address written with
 * different escapes still meet:
 * - an escape of an unreserved character (letters, digits, - . _ ~) is
 *   decoded: /%62%61%7A and /baz are one path;
 * - every other escape stays, in upper case: %2F is not a "/", %e3 is %E3;
 * - octets outside printable ASCII (UTF-8 text, spaces, controls) and a "%"
 *   that starts no escape are escaped;
 * - in a path, "*" and "$" are escaped too: a rule can only name them as
 *   %2A and %24, since bare they are its wildcard and its end mark.
 */
final class Robots_Path {
	private const UNRESERVED = '/^[A-Za-z0-9._~-]$/';

	/** A request path (with its query, if any) in comparable form; always starts with "/". */
	public static function of_request( string $path ): string {
		$normal = self::normalize( $path, true );
		return str_starts_with( $normal, '/' ) ? $normal : '/' . $normal;
	}

	/** A literal piece of a rule's pattern (no wildcard in it) in comparable form. */
	public static function of_pattern_piece( string $piece ): string {
		return self::normalize( $piece, false );
	}

	private static function normalize( string $text, bool $escape_marks ): string {
		$special = $escape_marks ? '/%([0-9A-Fa-f]{2})|[\x00-\x20\x7F-\xFF%*$]/' : '/%([0-9A-Fa-f]{2})|[\x00-\x20\x7F-\xFF%]/';
		return (string) preg_replace_callback(
			$special,
			static function ( array $found ): string {
				if ( isset( $found[1] ) ) {
					$decoded = chr( (int) hexdec( $found[1] ) );
					return 1 === preg_match( self::UNRESERVED, $decoded ) ? $decoded : '%' . strtoupper( $found[1] );
				}
				return sprintf( '%%%02X', ord( $found[0] ) );
			},
			$text
		);
	}
}
