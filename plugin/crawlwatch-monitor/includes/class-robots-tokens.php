<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Which robots.txt product tokens each crawler obeys, as the catalogue
 * lists them: a crawler's own token first, then the ones it falls back on.
 * Only these tokens can be given rules of the plugin.
 */
final class Robots_Tokens {
	/**
	 * The search and AI crawlers shown with their robots.txt status even
	 * before they visit: the ones owners ask about, and the controls that no
	 * request carries (Google-Extended, Applebot-Extended).
	 */
	public const MAIN = array(
		'Googlebot',
		'Googlebot-Image',
		'Bingbot',
		'Applebot',
		'DuckDuckBot',
		'YandexBot',
		'Baiduspider',
		'Qwantbot',
		'Google-Extended',
		'Applebot-Extended',
		'GPTBot',
		'OAI-SearchBot',
		'ChatGPT-User',
		'ClaudeBot',
		'Claude-SearchBot',
		'Claude-User',
		'PerplexityBot',
		'Perplexity-User',
		'CCBot',
		'Bytespider',
		'Amazonbot',
		'Meta-ExternalAgent',
		'DuckAssistBot',
		'MistralAI-User',
	);

	/** @var array<string, string[]>|null crawler name => tokens, in order */
	private ?array $bots = null;
	/** @var array<string, string> lower-case token => token as documented */
	private array $known = array();

	public function __construct( private Catalogue $catalogue ) {}

	/** @return array<string, string[]> crawler name => its tokens, own token first */
	public function bots(): array {
		if ( null === $this->bots ) {
			$this->bots = array();
			foreach ( $this->catalogue->tokens() as $pair ) {
				$this->bots[ $pair['name'] ][]              = $pair['token'];
				$this->known[ strtolower( $pair['token'] ) ] ??= $pair['token'];
			}
		}
		return $this->bots;
	}

	/** @return array<string, string[]> the main crawlers that the catalogue has, in MAIN's order */
	public function main(): array {
		$main = array();
		foreach ( self::MAIN as $name ) {
			if ( isset( $this->bots()[ $name ] ) ) {
				$main[ $name ] = $this->bots()[ $name ];
			}
		}
		return $main;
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
