<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The robots.txt record the API publishes: what the site serves, whether the
 * plugin can add its groups to it, and for each bot seen in a range (and each
 * main crawler, seen or not) what the rules say of the site as a whole, how
 * often it came, how often to a path it was not allowed, and the owner's own
 * rule for its token.
 */
final class Robots_Report {
	public function __construct(
		private Reports $reports,
		private Robots_Source $source,
		private Robots_Tokens $tokens,
		private Robots_Policy $policy,
		private Catalogue $catalogue
	) {}

	/** @return array|\WP_Error */
	public function record( string $start, string $end ) {
		$seen = $this->reports->bot_days( $start, $end );
		if ( is_wp_error( $seen ) ) {
			return $seen;
		}
		$served = $this->source->current();
		$names  = array_map( 'strval', array_keys( $seen ) );
		foreach ( array_keys( $this->tokens->main() ) as $name ) {
			if ( ! isset( $seen[ $name ] ) ) {
				$names[] = $name;
			}
		}
		$bots = array();
		foreach ( $names as $name ) {
			$tokens = $this->tokens->tokens_of( $name );
			$bot    = $this->catalogue->bot( $name );
			$days   = $seen[ $name ] ?? null;
			$bots[] = array(
				'bot_name'          => $name,
				'token'             => $tokens[0] ?? '',
				'operator'          => (string) ( $bot['operator'] ?? '' ),
				'category'          => (string) ( $bot['category'] ?? 'other' ),
				'purpose'           => (string) ( $bot['purpose'] ?? 'other' ),
				// A robot without a token of its own obeys the "*" group.
				'root'              => $served['rules']->root( $tokens ),
				'visits'            => $days['visits'] ?? 0,
				'disallowed_visits' => $days['disallowed'] ?? 0,
				'last_seen'         => '' === ( $days['last_day'] ?? '' ) ? null : $days['last_day'],
				'rule'              => $tokens ? $this->policy->rule( $tokens[0] ) : null,
			);
		}
		usort( $bots, static fn( $a, $b ) => $b['visits'] <=> $a['visits'] ?: strcmp( $a['bot_name'], $b['bot_name'] ) );
		return array(
			'source'   => $served['source'],
			'editable' => Robots_Source::VIRTUAL === $served['source'],
			'content'  => $served['content'],
			'bots'     => $bots,
		);
	}
}
