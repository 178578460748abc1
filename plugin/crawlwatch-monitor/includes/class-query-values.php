<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * What is kept of an address's query string: every parameter's name, and
 * only the values of WordPress's own public query variables (s, p, cat,
 * paged, feed…) and of the names the owner adds. A crawler that follows a
 * link with someone's e-mail or a token in it leaves "?email&token", which
 * says what kind of page it was without saying whose.
 *
 * The rule is its own fixed point: applied to what it gave, it changes
 * nothing, so stored addresses can be brought under it again at any time.
 */
final class Query_Values {
	/** @var array<string, true> */
	private array $kept;

	/** @param string[] $owner_names names whose values the owner keeps too */
	public function __construct( array $owner_names = array() ) {
		$this->kept = array_fill_keys( array_merge( self::public_names(), $owner_names ), true );
	}

	/**
	 * WordPress core's public query variables, as the WP class declares them
	 * before any plugin adds its own, and the ones core itself adds for its
	 * REST API and sitemaps: a list that does not change with the plugins
	 * active when a visit happens to be recorded.
	 *
	 * @return string[]
	 */
	public static function public_names(): array {
		static $names = null;
		return $names ??= array_merge( ( new \WP() )->public_query_vars, array( 'rest_route', 'sitemap', 'sitemap-subtype', 'sitemap-stylesheet' ) );
	}

	/** $url is a path with an optional query, as requested. */
	public function apply( string $url ): string {
		$at = strpos( $url, '?' );
		if ( false === $at ) {
			return $url;
		}
		$parts = array();
		foreach ( explode( '&', substr( $url, $at + 1 ) ) as $pair ) {
			$name = explode( '=', $pair, 2 )[0];
			if ( '' === $name ) {
				continue;
			}
			$parts[] = isset( $this->kept[ self::variable( $name ) ] ) ? $pair : $name;
		}
		return substr( $url, 0, $at ) . ( $parts ? '?' . implode( '&', $parts ) : '' );
	}

	/** The variable PHP makes of a name as sent: "post%5Ftype[]" is post_type. */
	private static function variable( string $name ): string {
		$decoded = urldecode( $name );
		$bracket = strpos( $decoded, '[' );
		return false === $bracket ? $decoded : substr( $decoded, 0, $bracket );
	}
}
