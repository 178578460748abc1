<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The API the dashboard reads, under crawlwatch-monitor/v1. WordPress's own
 * REST machinery validates the arguments (each `args` entry has a type and a
 * validation callback with a French message); the refusals WordPress words
 * itself in English are reworded for our namespace, since the dashboard
 * shows every message as it comes.
 */
final class Rest_Controller {
	public const NAMESPACE      = 'crawlwatch-monitor/v1';
	public const DEFAULT_DAYS   = 30;
	// Three years, leap day included: enough for any comparison the dashboard makes.
	public const MAX_SPAN_DAYS  = 1096;
	public const MAX_PER_PAGE   = 200;
	// Longer than any address the recorder keeps.
	public const MAX_FILTER     = 2000;
	public const MAX_PAGE       = 1000000;
	public const INVALID_KEY    = 'Clé API invalide';
	public const RATE_LIMITED   = 'Trop de tentatives avec une clé invalide. Réessayez dans une minute.';
	public const SALTS_CHANGED  = 'Clé API invalide : les clés secrètes de WordPress ont changé depuis sa création. Générez une nouvelle clé dans Réglages → Crawlwatch Monitor.';
	public const KEY_IN_ADDRESS = 'La clé API ne doit jamais figurer dans l’adresse : envoyez-la dans un corps JSON.';
	public const KEY_NOT_JSON   = 'La clé API s’envoie dans un corps JSON (Content-Type: application/json).';

	/**
	 * Verdicts per request: WordPress asks the permission check again when it
	 * builds the Allow header, and a failure must count once.
	 */
	private \WeakMap $verdicts;

	/**
	 * @param \Closure(): Robots_Report $robots built by the robots.txt routes only
	 */
	public function __construct(
		private Auth $auth,
		private Rate_Limiter $limiter,
		private Reports $reports,
		private Referral_Report $referrals,
		private \DateTimeZone $zone,
		private Client_Address $client,
		private Robots_Policy $policy,
		private \Closure $robots
	) {
		$this->verdicts = new \WeakMap();
	}

	public static function owns( string $route ): bool {
		return 1 === preg_match( '#^/' . preg_quote( self::NAMESPACE, '#' ) . '(?:/|$)#', $route );
	}

	/** Runs on rest_api_init, where the plugin builds this part: the routes go in at once. */
	public function register(): void {
		$this->register_routes();
		add_filter( 'rest_request_before_callbacks', array( $this, 'reword_refusal' ), 10, 3 );
		add_filter( 'rest_post_dispatch', array( $this, 'finish_answer' ), 10, 3 );
	}

	public function register_routes(): void {
		$keyed = array( $this, 'authorize' );
		$range = array(
			'start_date' => $this->date_arg( 'First day, in the site\'s time zone (default: 29 days before end_date).' ),
			'end_date'   => $this->date_arg( 'Last day, in the site\'s time zone (default: today).' ),
		);
		register_rest_route(
			self::NAMESPACE,
			'/ping',
			array(
				'methods'             => 'GET',
				'callback'            => array( $this, 'ping' ),
				'permission_callback' => '__return_true',
			)
		);
		register_rest_route(
			self::NAMESPACE,
			'/auth',
			array(
				'methods'             => 'POST',
				'callback'            => array( $this, 'authenticate' ),
				'permission_callback' => '__return_true',
				// Only from a JSON body (checked in authenticate()): a cross-origin
				// page can't send one without a preflight, and an address with the
				// key in it would land in access logs.
				'args'                => array(
					'api_key' => array(
						'description'       => 'The API key to check, in a JSON body.',
						'type'              => 'string',
						'validate_callback' => static fn( $value ) => is_string( $value )
							? true
							: new \WP_Error( 'rest_invalid_param', 'Le paramètre api_key doit être une chaîne de caractères.' ),
					),
				),
			)
		);
		register_rest_route(
			self::NAMESPACE,
			'/stats',
			array(
				'methods'             => 'GET',
				'callback'            => array( $this, 'stats' ),
				'permission_callback' => $keyed,
				'args'                => $range + array(
					'bot' => $this->text_arg( 'bot', 'Only the visits of this bot (its exact name), with its first and last day.' ),
				),
			)
		);
		register_rest_route(
			self::NAMESPACE,
			'/referrals',
			array(
				'methods'             => 'GET',
				'callback'            => array( $this, 'referrals' ),
				'permission_callback' => $keyed,
				'args'                => $range,
			)
		);
		register_rest_route(
			self::NAMESPACE,
			'/visits',
			array(
				'methods'             => 'GET',
				'callback'            => array( $this, 'visits' ),
				'permission_callback' => $keyed,
				'args'                => $range + array(
					'page'         => $this->whole_arg( 'page', 1, self::MAX_PAGE, 1 ),
					'per_page'     => $this->whole_arg( 'per_page', 1, self::MAX_PER_PAGE, 100 ),
					'bot_category' => array(
						'description'       => 'Only the visits of this bot category.',
						'type'              => 'string',
						'validate_callback' => static fn( $value ) => is_string( $value ) && ( '' === $value || isset( Catalogue::CATEGORIES[ $value ] ) )
							? true
							: new \WP_Error( 'rest_invalid_param', 'Le paramètre bot_category doit valoir seo, geo_ai, social ou other.' ),
					),
					'bot_name'     => $this->text_arg( 'bot_name', 'Only the visits of this bot (its exact name).' ),
					'bot_contains' => $this->text_arg( 'bot_contains', 'Only the visits of bots whose name contains this text, in any case.' ),
					'url'          => $this->text_arg( 'url', 'Only the visits of this page (its exact stored address).' ),
					'search'       => $this->text_arg( 'search', 'Only the visits whose address contains this text, in any case.' ),
					'verification' => $this->choice_arg( 'verification', 'Only the visits with this verdict on the crawler.', Verification::VERDICTS ),
					'robots'       => $this->choice_arg( 'robots', 'Only the visits to paths robots.txt disallowed the crawler.', array( Visit_Filter::DISALLOWED ) ),
				),
			)
		);
		register_rest_route(
			self::NAMESPACE,
			'/robots',
			array(
				'methods'             => 'GET',
				'callback'            => array( $this, 'robots' ),
				'permission_callback' => $keyed,
				'args'                => $range,
			)
		);
		register_rest_route(
			self::NAMESPACE,
			'/robots/rules',
			array(
				'methods'             => 'POST',
				'callback'            => array( $this, 'change_robots_rule' ),
				'permission_callback' => $keyed,
				'args'                => $range + array(
					'token'  => array(
						'description'       => 'The robots.txt product token of the crawler, in a JSON body.',
						'type'              => 'string',
						'required'          => true,
						'validate_callback' => static fn( $value ) => is_string( $value ) && strlen( $value ) <= 200
							? true
							: new \WP_Error( 'rest_invalid_param', 'Le paramètre token doit être un jeton robots.txt.' ),
					),
					'action' => array(
						'description'       => 'block, allow, refuse or clear, in a JSON body.',
						'type'              => 'string',
						'required'          => true,
						'validate_callback' => static fn( $value ) => is_string( $value )
							? true
							: new \WP_Error( 'rest_invalid_param', Robots_Policy::UNKNOWN_ACTION ),
					),
				),
			)
		);
		register_rest_route(
			self::NAMESPACE,
			'/compare',
			array(
				'methods'             => 'GET',
				'callback'            => array( $this, 'compare' ),
				'permission_callback' => $keyed,
				'args'                => array(
					'period1_start' => $this->date_arg( 'First day of the reference period (default: 30 days before period1_end).' ),
					'period1_end'   => $this->date_arg( 'Last day of the reference period (default: the day before period 2).' ),
					'period2_start' => $this->date_arg( 'First day of the compared period (default: 29 days before period2_end).' ),
					'period2_end'   => $this->date_arg( 'Last day of the compared period (default: today).' ),
				),
			)
		);
		foreach ( array( 'database', 'months', 'categories' ) as $name ) {
			register_rest_route(
				self::NAMESPACE,
				'/' . $name,
				array(
					'methods'             => 'GET',
					'callback'            => array( $this, $name ),
					'permission_callback' => $keyed,
				)
			);
		}
	}

	/** Permission check of every keyed route. */
	public function authorize( \WP_REST_Request $request ) {
		return $this->verdicts[ $request ] ??= $this->check_key( $request );
	}

	private function check_key( \WP_REST_Request $request ) {
		$verdict = $this->judge_key( $request->get_header( 'x_crawlwatch_api_key' ) );
		return false === $verdict ? $this->invalid_key() : $verdict;
	}

	/**
	 * True for the site's key, whatever failures were counted; for a wrong
	 * key, a 429 once it passes the limits, false (counted) otherwise.
	 */
	private function judge_key( $key ) {
		if ( $this->auth->check( $key ) ) {
			return true;
		}
		if ( $this->limiter->refuse_failure( $this->client_address() ) ) {
			return new \WP_Error( 'crawlwatch_rate_limited', self::RATE_LIMITED, array( 'status' => 429 ) );
		}
		return false;
	}

	/**
	 * The address wrong keys are counted for: the client behind the trusted
	 * proxies (every request through a proxy would otherwise share its
	 * address and its limit), else the peer's.
	 */
	private function client_address(): string {
		return $this->client->resolve( $_SERVER ) ?? Rate_Limiter::client_address();
	}

	private function invalid_key(): \WP_Error {
		return new \WP_Error( 'crawlwatch_invalid_key', $this->auth->salts_changed() ? self::SALTS_CHANGED : self::INVALID_KEY, array( 'status' => 401 ) );
	}

	public function ping(): array {
		return array(
			'site'            => wp_specialchars_decode( (string) get_option( 'blogname' ), ENT_QUOTES ),
			'version'         => CRAWLWATCH_MONITOR_VERSION,
			'status'          => 'ok',
			'recording_since' => $this->reports->recording_since(),
		);
	}

	public function authenticate( \WP_REST_Request $request ) {
		if ( array_key_exists( 'api_key', $request->get_query_params() ) ) {
			return new \WP_Error( 'crawlwatch_key_in_address', self::KEY_IN_ADDRESS, array( 'status' => 400 ) );
		}
		if ( ! $request->is_json_content_type() ) {
			return new \WP_Error( 'crawlwatch_key_not_json', self::KEY_NOT_JSON, array( 'status' => 415 ) );
		}
		$body = $request->get_json_params();
		if ( ! is_array( $body ) || ! array_key_exists( 'api_key', $body ) ) {
			return new \WP_Error( 'rest_missing_callback_param', 'Paramètre manquant : api_key.', array( 'status' => 400, 'params' => array( 'api_key' ) ) );
		}
		$verdict = $this->judge_key( $body['api_key'] );
		if ( is_wp_error( $verdict ) ) {
			return $verdict;
		}
		$answer = array( 'authenticated' => $verdict );
		if ( ! $verdict && $this->auth->salts_changed() ) {
			$answer['message'] = self::SALTS_CHANGED;
		}
		return $answer;
	}

	public function stats( \WP_REST_Request $request ) {
		$range = $this->range( $request, 'start_date', 'end_date', Dates::today( $this->zone ) );
		$bot   = (string) $request->get_param( 'bot' );
		return is_wp_error( $range ) ? $range : $this->reports->stats( $range[0], $range[1], '' === $bot ? null : $bot );
	}

	/** People sent by AI assistants, and per operator what its crawlers took. */
	public function referrals( \WP_REST_Request $request ) {
		$range = $this->range( $request, 'start_date', 'end_date', Dates::today( $this->zone ) );
		return is_wp_error( $range ) ? $range : $this->referrals->report( ...$range );
	}

	public function visits( \WP_REST_Request $request ) {
		$range = $this->range( $request, 'start_date', 'end_date', Dates::today( $this->zone ) );
		if ( is_wp_error( $range ) ) {
			return $range;
		}
		$given = static function ( string $name ) use ( $request ): ?string {
			$value = (string) $request->get_param( $name );
			return '' === $value ? null : $value;
		};
		return $this->reports->visits(
			$range[0],
			$range[1],
			(int) $request->get_param( 'page' ),
			(int) $request->get_param( 'per_page' ),
			new Visit_Filter( $given( 'bot_category' ), $given( 'bot_name' ), $given( 'url' ), $given( 'search' ), $given( 'bot_contains' ), $given( 'verification' ), $given( 'robots' ) )
		);
	}

	public function robots( \WP_REST_Request $request ) {
		$range = $this->range( $request, 'start_date', 'end_date', Dates::today( $this->zone ) );
		return is_wp_error( $range ) ? $range : ( $this->robots )()->record( ...$range );
	}

	/**
	 * Changes the owner's rule for a token, when the site lets the dashboard
	 * do so, and answers with the robots.txt record as it now stands.
	 */
	public function change_robots_rule( \WP_REST_Request $request ) {
		$range = $this->range( $request, 'start_date', 'end_date', Dates::today( $this->zone ) );
		if ( is_wp_error( $range ) ) {
			return $range;
		}
		$refusal = $this->policy->remote_refusal();
		if ( null !== $refusal ) {
			return $refusal;
		}
		$changed = $this->policy->change( (string) $request->get_param( 'token' ), (string) $request->get_param( 'action' ), Robots_Policy::FROM_DASHBOARD );
		return is_wp_error( $changed ) ? $changed : ( $this->robots )()->record( ...$range );
	}

	/** Defaults: the last 30 days against the 30 days before them. */
	public function compare( \WP_REST_Request $request ) {
		$second = $this->range( $request, 'period2_start', 'period2_end', Dates::today( $this->zone ) );
		if ( is_wp_error( $second ) ) {
			return $second;
		}
		$first = $this->range( $request, 'period1_start', 'period1_end', Dates::add_days( $second[0], -1 ) );
		return is_wp_error( $first ) ? $first : $this->reports->compare( $first, $second );
	}

	public function database() {
		return $this->reports->database();
	}

	public function months() {
		return $this->reports->months();
	}

	public function categories() {
		return $this->reports->categories();
	}

	/**
	 * WordPress refuses bad arguments in English before our callbacks run;
	 * for our routes the message becomes the French one of the first argument
	 * at fault, which names it.
	 */
	public function reword_refusal( $response, $handler, $request ) {
		if ( ! is_wp_error( $response ) || ! $request instanceof \WP_REST_Request || ! self::owns( $request->get_route() ) ) {
			return $response;
		}
		$code = $response->get_error_code();
		$data = $response->get_error_data();
		$data = is_array( $data ) ? $data : array();
		$message = match ( $code ) {
			'rest_invalid_param'          => self::first_detail( $data ),
			'rest_missing_callback_param' => 'Paramètre manquant : ' . implode( ', ', (array) ( $data['params'] ?? array() ) ) . '.',
			'rest_invalid_json'           => 'Le corps de la requête n’est pas du JSON valide.',
			default                       => null,
		};
		if ( null === $message ) {
			return $response;
		}
		return new \WP_Error( $code, $message, $data );
	}

	public function finish_answer( $result, $server, $request ) {
		if ( $result instanceof \WP_REST_Response && $request instanceof \WP_REST_Request && self::owns( $request->get_route() ) ) {
			// Figures behind a key must not be kept by a shared cache that
			// would hand them to anyone asking for the same address.
			$result->header( 'Cache-Control', 'no-store, private' );
			$data = $result->get_data();
			if ( is_array( $data ) && 'rest_no_route' === ( $data['code'] ?? null ) ) {
				$data['message'] = 'Aucune route ne correspond à cette adresse et à cette méthode.';
				$result->set_data( $data );
			}
		}
		return $result;
	}

	private static function first_detail( array $data ): string {
		foreach ( (array) ( $data['details'] ?? array() ) as $param => $detail ) {
			$message = is_array( $detail ) ? ( $detail['message'] ?? '' ) : '';
			if ( is_string( $message ) && '' !== $message && ! self::is_english( $message ) ) {
				return $message;
			}
			return sprintf( 'Le paramètre %s n’est pas valide.', $param );
		}
		$params = array_keys( (array) ( $data['params'] ?? array() ) );
		return 'Paramètre invalide : ' . implode( ', ', $params ) . '.';
	}

	// Core's own type checks ("page is not of type integer.") come in English.
	private static function is_english( string $message ): bool {
		return 1 === preg_match( '/\b(?:is not|must be|of type|Invalid)\b/', $message );
	}

	private function date_arg( string $description ): array {
		return array(
			'description'       => $description,
			'type'              => 'string',
			'validate_callback' => static function ( $value, $request, $name ) {
				return ( '' === $value || Dates::is_day( $value ) )
					? true
					: new \WP_Error( 'rest_invalid_param', sprintf( 'Le paramètre %s n’est pas une date valide (format AAAA-MM-JJ attendu).', $name ) );
			},
		);
	}

	private function text_arg( string $name, string $description ): array {
		return array(
			'description'       => $description,
			'type'              => 'string',
			'validate_callback' => static function ( $value ) use ( $name ) {
				return is_string( $value ) && strlen( $value ) <= self::MAX_FILTER
					? true
					: new \WP_Error( 'rest_invalid_param', sprintf( 'Le paramètre %s doit être un texte de %d caractères au plus.', $name, self::MAX_FILTER ) );
			},
		);
	}

	/** @param string[] $choices */
	private function choice_arg( string $name, string $description, array $choices ): array {
		return array(
			'description'       => $description . ' One of: ' . implode( ', ', $choices ) . '.',
			'type'              => 'string',
			'validate_callback' => static fn( $value ) => is_string( $value ) && ( '' === $value || in_array( $value, $choices, true ) )
				? true
				: new \WP_Error( 'rest_invalid_param', sprintf( 'Le paramètre %s doit valoir %s.', $name, self::or_list( $choices ) ) ),
		);
	}

	/** "a, b ou c" */
	private static function or_list( array $choices ): string {
		$last = array_pop( $choices );
		return $choices ? implode( ', ', $choices ) . ' ou ' . $last : (string) $last;
	}

	private function whole_arg( string $name, int $min, int $max, int $default ): array {
		return array(
			'description'       => sprintf( 'A whole number from %d to %d.', $min, $max ),
			'type'              => 'string',
			'default'           => (string) $default,
			'validate_callback' => static function ( $value ) use ( $name, $min, $max ) {
				$text = is_int( $value ) ? (string) $value : $value;
				if ( is_string( $text ) && 1 === preg_match( '/^\d{1,10}$/D', $text ) && (int) $text >= $min && (int) $text <= $max ) {
					return true;
				}
				return new \WP_Error( 'rest_invalid_param', sprintf( 'Le paramètre %s doit être un nombre entier entre %d et %d.', $name, $min, $max ) );
			},
		);
	}

	/**
	 * Reads a start/end pair: a missing or empty end is $default_end, a missing
	 * or empty start makes a 30-day range ending at the end.
	 *
	 * @return array{0: string, 1: string}|\WP_Error
	 */
	private function range( \WP_REST_Request $request, string $start_name, string $end_name, string $default_end ) {
		$end   = (string) $request->get_param( $end_name );
		$end   = '' === $end ? $default_end : $end;
		$start = (string) $request->get_param( $start_name );
		$start = '' === $start ? Dates::add_days( $end, 1 - self::DEFAULT_DAYS ) : $start;
		if ( $start > $end ) {
			return new \WP_Error(
				'rest_invalid_param',
				sprintf( 'La date de début %s (%s) est postérieure à la date de fin %s (%s).', $start_name, $start, $end_name, $end ),
				array( 'status' => 400, 'params' => array( $start_name => $start ) )
			);
		}
		if ( Dates::span( $start, $end ) > self::MAX_SPAN_DAYS ) {
			return new \WP_Error(
				'rest_invalid_param',
				sprintf( 'La période de %s à %s est trop longue : %d jours au maximum.', $start_name, $end_name, self::MAX_SPAN_DAYS ),
				array( 'status' => 400, 'params' => array( $start_name => $start ) )
			);
		}
		return array( $start, $end );
	}
}
