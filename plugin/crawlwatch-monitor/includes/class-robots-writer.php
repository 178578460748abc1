<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Writes the plugin's rules into a robots.txt as groups of their own, one
 * per token: "Disallow: /" to block (and to refuse), "Allow: /" to allow.
 *
 * They go just before the first user-agent line, never elsewhere, because
 * a group ends only where the next user-agent line follows a rule:
 * - at the end, after a group that has user-agent lines but no rule yet
 *   ("User-agent: quxbot" last, meaning "quxbot may fetch everything"), our
 *   lines would join that group and block quxbot;
 * - at the very top, rules that precede every user-agent line (which belong
 *   to nobody) would join our last group.
 * Before the first user-agent line both hold: whatever comes before stays
 * outside any group, and our last group ends with a rule, so the site's
 * first user-agent line starts a group of its own. With no user-agent line
 * at all, the end is safe. Nothing the site or another plugin wrote is
 * changed or removed.
 */
final class Robots_Writer {
	private const FIRST_AGENT_LINE = '/(?:\A(?:\xEF\xBB\xBF)?|(?<=[\r\n]))([ \t]*user-agent[ \t]*:)/i';

	/** @param array<string, string> $rules token => block|allow|refuse */
	public static function insert( string $content, array $rules ): string {
		$groups = self::groups( $rules );
		if ( '' === $groups ) {
			return $content;
		}
		if ( 1 === preg_match( self::FIRST_AGENT_LINE, $content, $found, PREG_OFFSET_CAPTURE ) ) {
			$at = $found[1][1];
			return substr( $content, 0, $at ) . $groups . "\n" . substr( $content, $at );
		}
		if ( '' !== $content && 1 !== preg_match( '/[\r\n]\z/', $content ) ) {
			$content .= "\n";
		}
		return $content . ( '' === $content ? '' : "\n" ) . $groups;
	}

	/** @param array<string, string> $rules token => block|allow|refuse */
	public static function groups( array $rules ): string {
		$text = '';
		foreach ( $rules as $token => $action ) {
			// Tokens come from an option: a line break in one would write rules of its own.
			if ( ! is_string( $token ) || 1 !== preg_match( '/^[A-Za-z_-]+$/D', $token ) ) {
				continue;
			}
			$rule = match ( $action ) {
				Robots_Policy::BLOCK, Robots_Policy::REFUSE => 'Disallow: /',
				Robots_Policy::ALLOW                        => 'Allow: /',
				default                                     => null,
			};
			if ( null !== $rule ) {
				$text .= ( '' === $text ? '' : "\n" ) . "User-agent: $token\n$rule\n";
			}
		}
		return '' === $text ? '' : "# Crawlwatch Monitor\n" . $text;
	}
}
