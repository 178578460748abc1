<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The site owner's own robots.txt rules, one per token: block (a
 * "Disallow: /" group), allow (an "Allow: /" group, for a site whose "*"
 * group disallows), refuse (block, and a 403 to that crawler's requests);
 * clearing removes the rule. Each change is kept in a short history, with
 * where it was made. Whether the dashboard may make changes is the owner's
 * choice on the settings page, or the configuration's.
 */
final class Robots_Policy {
	public const BLOCK   = 'block';
	public const ALLOW   = 'allow';
	public const REFUSE  = 'refuse';
	public const CLEAR   = 'clear';
	public const ACTIONS = array( self::BLOCK, self::ALLOW, self::REFUSE, self::CLEAR );

	public const FROM_DASHBOARD = 'dashboard';
	public const FROM_ADMIN     = 'admin';

	// Autoloaded: every front-end request asks whether a crawler is refused.
	public const RULES_OPTION    = 'crawlwatch_monitor_robots_rules';
	public const HISTORY_OPTION  = 'crawlwatch_monitor_robots_history';
	public const REMOTE_OPTION   = 'crawlwatch_monitor_remote_rules';
	public const REMOTE_CONSTANT = 'CRAWLWATCH_MONITOR_REMOTE_RULES';
	public const HISTORY_SIZE    = 20;

	public const UNKNOWN_TOKEN  = 'Ce robot n’a pas de jeton robots.txt connu du site.';
	public const UNKNOWN_ACTION = 'L’action doit valoir block, allow, refuse ou clear.';
	public const FILE_REFUSAL   = 'robots.txt est un fichier du site : modifiez-le sur le serveur';

	public function __construct( private Robots_Tokens $tokens, private Robots_Source $source ) {}

	/** Stores the empty rules at activation, so that reading them never asks the database for a missing row. */
	public function add_defaults(): void {
		add_option( self::RULES_OPTION, array() );
	}

	/** @return array<string, string> token => block|allow|refuse */
	public function rules(): array {
		$rules = get_option( self::RULES_OPTION, null );
		if ( null === $rules ) {
			// A site that had the plugin before these rules existed: a missing
			// option would cost every page view a query, until it is stored.
			$this->add_defaults();
			return array();
		}
		if ( ! is_array( $rules ) ) {
			return array();
		}
		return array_filter( $rules, static fn( $action ) => in_array( $action, array( self::BLOCK, self::ALLOW, self::REFUSE ), true ) );
	}

	/** The rule for a token given in any case, or null. */
	public function rule( string $token ): ?string {
		$token = $this->tokens->canonical( $token );
		return null === $token ? null : ( $this->rules()[ $token ] ?? null );
	}

	public function has_refusals(): bool {
		return in_array( self::REFUSE, $this->rules(), true );
	}

	/**
	 * Whether a crawler that obeys $tokens (own token first) is refused: the
	 * first of its tokens that has a rule decides, as robots.txt would.
	 */
	public function refuses( array $tokens ): bool {
		$rules = $this->rules();
		foreach ( $tokens as $token ) {
			if ( isset( $rules[ $token ] ) ) {
				return self::REFUSE === $rules[ $token ];
			}
		}
		return false;
	}

	/**
	 * Sets or clears the rule of a token. A robots.txt file cannot take our
	 * groups, so block and allow are refused there (409); refuse still works,
	 * since its 403 does not need the file.
	 *
	 * @param string $from self::FROM_DASHBOARD or self::FROM_ADMIN
	 * @return true|\WP_Error
	 */
	public function change( string $token, string $action, string $from ) {
		$canonical = $this->tokens->canonical( $token );
		if ( null === $canonical ) {
			return new \WP_Error( 'crawlwatch_unknown_token', self::UNKNOWN_TOKEN, array( 'status' => 400 ) );
		}
		if ( ! in_array( $action, self::ACTIONS, true ) ) {
			return new \WP_Error( 'crawlwatch_unknown_action', self::UNKNOWN_ACTION, array( 'status' => 400 ) );
		}
		if ( ! in_array( $from, array( self::FROM_DASHBOARD, self::FROM_ADMIN ), true ) ) {
			return new \WP_Error( 'crawlwatch_unknown_source', 'Origine de la modification inconnue.', array( 'status' => 400 ) );
		}
		if ( ( self::BLOCK === $action || self::ALLOW === $action ) && $this->source->is_file() ) {
			return new \WP_Error( 'crawlwatch_robots_file', self::FILE_REFUSAL, array( 'status' => 409 ) );
		}
		$rules    = $this->rules();
		$previous = $rules[ $canonical ] ?? null;
		if ( self::CLEAR === $action ) {
			unset( $rules[ $canonical ] );
		} else {
			$rules[ $canonical ] = $action;
		}
		if ( ( $rules[ $canonical ] ?? null ) === $previous ) {
			return true;
		}
		update_option( self::RULES_OPTION, $rules, true );
		$history = $this->history();
		array_unshift(
			$history,
			array(
				'time'     => time(),
				'token'    => $canonical,
				'action'   => $action,
				'previous' => $previous,
				'source'   => $from,
			)
		);
		update_option( self::HISTORY_OPTION, array_slice( $history, 0, self::HISTORY_SIZE ), false );
		return true;
	}

	/**
	 * The latest changes first.
	 *
	 * @return array<int, array{time: int, token: string, action: string, previous: string|null, source: string}>
	 */
	public function history(): array {
		$history = get_option( self::HISTORY_OPTION, array() );
		return is_array( $history ) ? array_values( array_filter( $history, 'is_array' ) ) : array();
	}

	/** Whether the dashboard may change the rules: the configuration's constant, else the owner's switch. */
	public function remote_allowed(): bool {
		return $this->remote_fixed() ? (bool) constant( self::REMOTE_CONSTANT ) : (bool) get_option( self::REMOTE_OPTION, false );
	}

	/** Whether wp-config.php decides, which the switch on the settings page cannot override. */
	public function remote_fixed(): bool {
		return defined( self::REMOTE_CONSTANT );
	}

	public function set_remote( bool $allowed ): void {
		update_option( self::REMOTE_OPTION, $allowed ? 1 : 0, false );
	}

	/** The refusal of a change asked by the dashboard when the site does not allow it, or null. */
	public function remote_refusal(): ?\WP_Error {
		if ( $this->remote_allowed() ) {
			return null;
		}
		$message = $this->remote_fixed()
			? 'Ce site n’autorise pas le tableau de bord à modifier ses règles robots.txt : la constante CRAWLWATCH_MONITOR_REMOTE_RULES de son fichier wp-config.php l’interdit.'
			: 'Ce site n’autorise pas le tableau de bord à modifier ses règles robots.txt : activez « Autoriser le tableau de bord à modifier les règles robots.txt » dans Réglages → Crawlwatch Monitor sur le site.';
		return new \WP_Error( 'crawlwatch_remote_rules_off', $message, array( 'status' => 403 ) );
	}
}
