<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * A robots.txt read the way RFC 9309 tells crawlers to read it.
 *
 * - A group is one or more user-agent lines followed by allow/disallow
 *   rules; the next user-agent line after a rule starts a new group. Other
 *   records (Sitemap, Crawl-delay, typos) neither end a group nor join one,
 *   and rules before the first user-agent line belong to nobody.
 * - A user-agent value names a product token: the leading run of letters,
 *   "_" and "-" ("Googlebot/2.1" names Googlebot). A group that names a
 *   crawler's whole User-Agent string ("Mozilla/5.0 (compatible; GPTBot…")
 *   thus names "Mozilla" and holds no crawler.
 * - A crawler obeys every group that names one of its tokens, merged as
 *   one, without regard to case; a crawler with several tokens (Googlebot-
 *   Image falls back on Googlebot) takes the first that has groups; with
 *   none it obeys the "*" groups; with no "*" group either, nothing.
 * - Of the rules whose pattern matches the path, the longest (in octets of
 *   its comparable form, see Robots_Path) decides and Allow wins a tie; an
 *   empty pattern matches nothing. "*" matches any run of octets, a final
 *   "$" ties the pattern to the end of the path.
 * - /robots.txt itself is always allowed, and only the first 500 KiB count
 *   (a line cut by the limit is dropped, not read in half).
 */
final class Robots_Txt {
	public const LIMIT = 512000;

	public const ALLOWED = 'allowed';
	public const BLOCKED = 'blocked';
	public const PARTIAL = 'partial';

	/**
	 * @var array<int, array{lines: int[], rules: array<int, array{allow: bool, pieces: string[], anchored: bool, length: int, line: int}>}>
	 */
	private array $groups = array();
	/** @var array<string, int[]> lower-case product token (or "*") => group indexes */
	private array $agents = array();
	/** @var array<string, array> merged rules per lower-case token, built on first use */
	private array $merged = array();

	private function __construct() {}

	public static function parse( string $content ): self {
		$rules   = new self();
		$content = self::within_limit( $content );
		if ( str_starts_with( $content, "\xEF\xBB\xBF" ) ) {
			$content = substr( $content, 3 );
		}
		$current     = null;
		$taking_more = false; // whether a user-agent line now joins the current group
		foreach ( preg_split( '/\r\n|\r|\n/', $content ) as $index => $line ) {
			$comment = strpos( $line, '#' );
			$line    = false === $comment ? $line : substr( $line, 0, $comment );
			$colon   = strpos( $line, ':' );
			if ( false === $colon ) {
				continue;
			}
			$key   = strtolower( trim( substr( $line, 0, $colon ) ) );
			$value = trim( substr( $line, $colon + 1 ) );
			if ( 'user-agent' === $key ) {
				if ( ! $taking_more ) {
					$rules->groups[] = array( 'lines' => array(), 'rules' => array() );
					$current         = count( $rules->groups ) - 1;
					$taking_more     = true;
				}
				$rules->groups[ $current ]['lines'][] = $index + 1;
				$token = self::product_token( $value );
				if ( null !== $token && ! in_array( $current, $rules->agents[ $token ] ?? array(), true ) ) {
					$rules->agents[ $token ][] = $current;
				}
			} elseif ( ( 'allow' === $key || 'disallow' === $key ) && null !== $current ) {
				$taking_more                          = false;
				$rules->groups[ $current ]['lines'][] = $index + 1;
				if ( '' !== $value ) {
					$rules->groups[ $current ]['rules'][] = self::rule( 'allow' === $key, $value, $index + 1 );
				}
			}
		}
		return $rules;
	}

	/**
	 * Whether a crawler known by $tokens (its own first) may fetch $path.
	 *
	 * @param string|string[] $tokens
	 */
	public function allows( string|array $tokens, string $path ): bool {
		return $this->decide( $tokens, $path )['allowed'];
	}

	/**
	 * The verdict for a path and the line of the rule that gave it (null when
	 * no rule matched, or for /robots.txt itself).
	 *
	 * @param string|string[] $tokens
	 * @return array{allowed: bool, line: int|null}
	 */
	public function decide( string|array $tokens, string $path ): array {
		$path = Robots_Path::of_request( $path );
		if ( '/robots.txt' === explode( '?', $path, 2 )[0] ) {
			return array( 'allowed' => true, 'line' => null );
		}
		$best = null;
		foreach ( $this->rules_for( (array) $tokens ) as $rule ) {
			if ( ( null === $best || $rule['length'] > $best['length'] || ( $rule['length'] === $best['length'] && $rule['allow'] ) )
				&& self::matches( $rule, $path ) ) {
				$best = $rule;
			}
		}
		return array(
			'allowed' => null === $best || $best['allow'],
			'line'    => $best['line'] ?? null,
		);
	}

	/**
	 * What the rules say of the site as a whole for a crawler: blocked when
	 * "/" is disallowed, partial when "/" is allowed but some disallow rule
	 * still bites, allowed otherwise.
	 *
	 * @param string|string[] $tokens
	 */
	public function root( string|array $tokens ): string {
		if ( ! $this->allows( $tokens, '/' ) ) {
			return self::BLOCKED;
		}
		foreach ( $this->rules_for( (array) $tokens ) as $rule ) {
			// The shortest path the rule matches: its pattern with every "*" empty.
			if ( ! $rule['allow'] && ! $this->allows( $tokens, '/' . ltrim( implode( '', $rule['pieces'] ), '/' ) ) ) {
				return self::PARTIAL;
			}
		}
		return self::ALLOWED;
	}

	/**
	 * The 1-based line numbers of the groups a crawler obeys: their
	 * user-agent lines and their rules, in order.
	 *
	 * @param string|string[] $tokens
	 * @return int[]
	 */
	public function lines_for( string|array $tokens ): array {
		$lines = array();
		foreach ( $this->groups_for( (array) $tokens ) as $group ) {
			array_push( $lines, ...$this->groups[ $group ]['lines'] );
		}
		sort( $lines );
		return $lines;
	}

	/** The first 500 KiB, down to the last whole line within them. */
	private static function within_limit( string $content ): string {
		if ( strlen( $content ) <= self::LIMIT ) {
			return $content;
		}
		// One octet more: a line whose end of line falls just past the limit is whole.
		$kept = substr( $content, 0, self::LIMIT + 1 );
		$end  = max( (int) strrpos( $kept, "\n" ), (int) strrpos( $kept, "\r" ) );
		return substr( $kept, 0, $end );
	}

	private static function product_token( string $value ): ?string {
		if ( str_starts_with( $value, '*' ) ) {
			return '*';
		}
		return 1 === preg_match( '/^[A-Za-z_-]+/', $value, $found ) ? strtolower( $found[0] ) : null;
	}

	private static function rule( bool $allow, string $pattern, int $line ): array {
		$anchored = str_ends_with( $pattern, '$' );
		$body     = $anchored ? substr( $pattern, 0, -1 ) : $pattern;
		$pieces   = array_map( array( Robots_Path::class, 'of_pattern_piece' ), explode( '*', $body ) );
		return array(
			'allow'    => $allow,
			'pieces'   => $pieces,
			'anchored' => $anchored,
			'length'   => strlen( implode( '*', $pieces ) ) + ( $anchored ? 1 : 0 ),
			'line'     => $line,
		);
	}

	/**
	 * Whether a rule matches a path in comparable form. Each piece after the
	 * first is taken at its leftmost place, which leaves the most room for
	 * those after it: enough for patterns whose only wildcard is "*".
	 */
	private static function matches( array $rule, string $path ): bool {
		$pieces = $rule['pieces'];
		$first  = array_shift( $pieces );
		if ( ! str_starts_with( $path, $first ) ) {
			return false;
		}
		$at   = strlen( $first );
		$last = array_pop( $pieces );
		if ( null === $last ) {
			return ! $rule['anchored'] || strlen( $path ) === $at;
		}
		foreach ( $pieces as $piece ) {
			$found = strpos( $path, $piece, $at );
			if ( false === $found ) {
				return false;
			}
			$at = $found + strlen( $piece );
		}
		if ( $rule['anchored'] ) {
			return strlen( $path ) - strlen( $last ) >= $at && str_ends_with( $path, $last );
		}
		return false !== strpos( $path, $last, $at );
	}

	/** @return int[] the indexes of the groups a crawler with these tokens obeys */
	private function groups_for( array $tokens ): array {
		foreach ( $tokens as $token ) {
			$groups = $this->agents[ strtolower( (string) $token ) ] ?? array();
			if ( '*' !== $token && $groups ) {
				return $groups;
			}
		}
		return $this->agents['*'] ?? array();
	}

	private function rules_for( array $tokens ): array {
		$key = strtolower( implode( "\n", $tokens ) );
		if ( ! isset( $this->merged[ $key ] ) ) {
			$rules = array();
			foreach ( $this->groups_for( $tokens ) as $group ) {
				array_push( $rules, ...$this->groups[ $group ]['rules'] );
			}
			$this->merged[ $key ] = $rules;
		}
		return $this->merged[ $key ];
	}
}
