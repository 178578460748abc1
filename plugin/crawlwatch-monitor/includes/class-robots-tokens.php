<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Which robots.txt product tokens each crawler obeys, from a list of
 * [crawler name, token] pairs: a crawler's own token first, then the ones it
 * falls back on. Only these tokens can be given rules of the plugin.
 */
final class Robots_Tokens {
	/** @var array<string, string[]>|null crawler name => tokens, in order */
	private ?array $bots = null;
	/** @var array<string, string> lower-case token => token as documented */
	private array $known = array();

	/**
	 * @param string|array $source a data file returning the pairs, or the pairs
	 */
	public function __construct( private string|array $source ) {}

	/** @return array<string, string[]> crawler name => its tokens, own token first */
	public function bots(): array {
		if ( null === $this->bots ) {
			$this->bots = array();
			foreach ( is_array( $this->source ) ? $this->source : require $this->source as [ $bot, $token ] ) {
				$this->bots[ $bot ][]             = $token;
				$this->known[ strtolower( $token ) ] ??= $token;
			}
		}
		return $this->bots;
	}

	/** @return string[] the tokens a crawler obeys, in order; none for a crawler without any */
	public function tokens_of( string $bot_name ): array {
		return $this->bots()[ $bot_name ] ?? array();
	}

	/** The token as documented, for a token given in any case; null for one not listed. */
	public function canonical( string $token ): ?string {
		$this->bots();
		return $this->known[ strtolower( $token ) ] ?? null;
	}
}
