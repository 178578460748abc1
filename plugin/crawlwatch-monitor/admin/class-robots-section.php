<?php
namespace CrawlwatchMonitor\Admin;

use CrawlwatchMonitor\Robots_Policy;
use CrawlwatchMonitor\Robots_Source;
use CrawlwatchMonitor\Robots_Tokens;
use CrawlwatchMonitor\Robots_Txt;

defined( 'ABSPATH' ) || exit;

/**
 * The robots.txt part of the settings page: whether the dashboard may change
 * the rules, each main crawler's status and the owner's rule for it with the
 * same changes the dashboard can make, the history of changes with an undo
 * for the latest of each crawler, and the robots.txt served.
 */
final class Robots_Section {
	public const NONCE   = 'crawlwatch_monitor_robots';
	public const REMOTE  = 'robots_remote';
	public const CHANGE  = 'robots_change';
	private const NOTICES = array( 'robots_saved', 'robots_changed', 'robots_file', 'robots_refused' );

	public function __construct( private Robots_Policy $policy, private Robots_Source $source, private Robots_Tokens $tokens ) {}

	public function handles( string $action ): bool {
		return self::REMOTE === $action || self::CHANGE === $action;
	}

	/**
	 * Applies what a form of this section sent (the caller has checked the
	 * capability) and names the notice to show after the redirect.
	 */
	public function handle( string $action ): string {
		check_admin_referer( self::NONCE );
		if ( self::REMOTE === $action ) {
			if ( ! $this->policy->remote_fixed() ) {
				$this->policy->set_remote( ! empty( $_POST['remote_rules'] ) );
			}
			return 'robots_saved';
		}
		// "GPTBot:block": the pressed button says both.
		$change = isset( $_POST['robots_rule'] ) ? sanitize_text_field( wp_unslash( $_POST['robots_rule'] ) ) : '';
		$parts  = explode( ':', $change, 2 );
		$result = 2 === count( $parts ) ? $this->policy->change( $parts[0], $parts[1], Robots_Policy::FROM_ADMIN ) : new \WP_Error( 'crawlwatch_unknown_action', '' );
		if ( ! is_wp_error( $result ) ) {
			return 'robots_changed';
		}
		return 'crawlwatch_robots_file' === $result->get_error_code() ? 'robots_file' : 'robots_refused';
	}

	public function notice( string $done ): void {
		if ( ! in_array( $done, self::NOTICES, true ) ) {
			return;
		}
		$texts = array(
			'robots_saved'   => array( 'success', __( 'Setting saved.', 'crawlwatch-monitor' ) ),
			'robots_changed' => array( 'success', __( 'robots.txt rule changed.', 'crawlwatch-monitor' ) ),
			'robots_file'    => array( 'error', __( 'This site serves a robots.txt file: WordPress cannot add groups to it. Edit the file on the server.', 'crawlwatch-monitor' ) ),
			'robots_refused' => array( 'error', __( 'This change is not possible.', 'crawlwatch-monitor' ) ),
		);
		printf( '<div class="notice notice-%s"><p>%s</p></div>', esc_attr( $texts[ $done ][0] ), esc_html( $texts[ $done ][1] ) );
	}

	public function render(): void {
		$served  = $this->source->current();
		$is_file = Robots_Source::FILE === $served['source'];
		?>
		<h2 id="crawlwatch-robots"><?php esc_html_e( 'robots.txt rules', 'crawlwatch-monitor' ); ?></h2>
		<p>
			<?php
			echo esc_html(
				$is_file
					? __( 'This site serves a robots.txt file from its root folder. WordPress cannot add groups to it: Block and Allow are not available. Refuse (403) still works, since it does not change the file.', 'crawlwatch-monitor' )
					: __( 'WordPress makes this site’s robots.txt. The rules below are added to it as groups of their own; nothing that the site or other plugins wrote is removed.', 'crawlwatch-monitor' )
			);
			?>
		</p>
		<?php $this->render_remote(); ?>
		<form method="post">
			<?php wp_nonce_field( self::NONCE ); ?>
			<input type="hidden" name="crawlwatch_action" value="<?php echo esc_attr( self::CHANGE ); ?>">
			<?php $this->render_bots( $served['rules'], $is_file ); ?>
			<?php $this->render_history(); ?>
		</form>
		<details style="margin-top: 1em">
			<summary><?php esc_html_e( 'The robots.txt served', 'crawlwatch-monitor' ); ?></summary>
			<pre class="code" style="max-height: 30em; overflow: auto; white-space: pre-wrap"><?php echo esc_html( $served['content'] ); ?></pre>
		</details>
		<?php
	}

	private function render_remote(): void {
		$fixed = $this->policy->remote_fixed();
		?>
		<form method="post">
			<?php wp_nonce_field( self::NONCE ); ?>
			<input type="hidden" name="crawlwatch_action" value="<?php echo esc_attr( self::REMOTE ); ?>">
			<p>
				<label>
					<input type="checkbox" name="remote_rules" value="1" <?php checked( $this->policy->remote_allowed() ); ?> <?php disabled( $fixed ); ?>>
					<?php esc_html_e( 'Allow the dashboard to change the robots.txt rules', 'crawlwatch-monitor' ); ?>
				</label>
			</p>
			<p class="description">
				<?php
				echo esc_html(
					$fixed
						? __( 'Decided in wp-config.php (CRAWLWATCH_MONITOR_REMOTE_RULES). Change it there.', 'crawlwatch-monitor' )
						: __( 'Crawlwatch Dashboard can then block, allow or refuse a crawler with the site’s API key.', 'crawlwatch-monitor' )
				);
				?>
			</p>
			<?php
			if ( ! $fixed ) {
				submit_button( __( 'Save', 'crawlwatch-monitor' ), 'secondary', 'submit', false );
			}
			?>
		</form>
		<?php
	}

	private function render_bots( Robots_Txt $rules, bool $is_file ): void {
		$roots   = array(
			Robots_Txt::ALLOWED => __( 'Allowed', 'crawlwatch-monitor' ),
			Robots_Txt::BLOCKED => __( 'Blocked', 'crawlwatch-monitor' ),
			Robots_Txt::PARTIAL => __( 'Partial', 'crawlwatch-monitor' ),
		);
		$buttons = array(
			Robots_Policy::BLOCK  => __( 'Block', 'crawlwatch-monitor' ),
			Robots_Policy::ALLOW  => __( 'Allow', 'crawlwatch-monitor' ),
			Robots_Policy::REFUSE => __( 'Refuse (403)', 'crawlwatch-monitor' ),
			Robots_Policy::CLEAR  => __( 'Restore', 'crawlwatch-monitor' ),
		);
		$confirm = __( 'Refuse answers 403 to every request of this crawler, even a genuine one. Go on?', 'crawlwatch-monitor' );
		?>
		<table class="widefat striped">
			<?php self::head( array( __( 'Crawler', 'crawlwatch-monitor' ), __( 'Status for the whole site', 'crawlwatch-monitor' ), __( 'Your rule', 'crawlwatch-monitor' ), __( 'Actions', 'crawlwatch-monitor' ) ) ); ?>
			<tbody>
				<?php
				foreach ( $this->shown() as $bot => $tokens ) :
					$token = $tokens[0];
					$rule  = $this->policy->rule( $token );
					$root  = $rules->root( $tokens );
					?>
					<tr>
						<td style="white-space: nowrap">
							<?php echo esc_html( $bot ); ?>
							<?php if ( $token !== $bot ) : ?>
								<br><code><?php echo esc_html( $token ); ?></code>
							<?php endif; ?>
						</td>
						<td><?php echo esc_html( $roots[ $root ] ); ?></td>
						<td>
							<?php echo esc_html( null === $rule ? '—' : $this->rule_label( $rule ) ); ?>
							<?php if ( null !== $rule && $this->falls_short( $rule, $root, $is_file ) ) : ?>
								<br><span class="description"><?php esc_html_e( 'Not fully in effect: the robots.txt served says otherwise for this crawler.', 'crawlwatch-monitor' ); ?></span>
							<?php endif; ?>
						</td>
						<td style="white-space: nowrap">
							<?php
							foreach ( $buttons as $action => $label ) {
								$off = Robots_Policy::CLEAR === $action ? null === $rule : ( $action === $rule || ( $is_file && Robots_Policy::REFUSE !== $action ) );
								self::change_button( $token, $action, $label, $off, Robots_Policy::REFUSE === $action ? $confirm : '' );
							}
							?>
						</td>
					</tr>
				<?php endforeach; ?>
			</tbody>
		</table>
		<?php
	}

	/**
	 * The main crawlers, then any other whose token has a rule of the owner's.
	 *
	 * @return array<string, string[]> crawler name => tokens
	 */
	private function shown(): array {
		$shown = $this->tokens->main();
		$ruled = array_diff_key( $this->policy->rules(), array_flip( array_column( $shown, 0 ) ) );
		foreach ( $this->tokens->bots() as $bot => $tokens ) {
			if ( isset( $ruled[ $tokens[0] ] ) ) {
				$shown[ $bot ] = $tokens;
				unset( $ruled[ $tokens[0] ] );
			}
		}
		return $shown;
	}

	private function render_history(): void {
		$history = $this->policy->history();
		?>
		<h3><?php esc_html_e( 'Latest changes', 'crawlwatch-monitor' ); ?></h3>
		<?php if ( ! $history ) : ?>
			<p><?php esc_html_e( 'No change yet.', 'crawlwatch-monitor' ); ?></p>
			<?php
			return;
		endif;
		$sources = array(
			Robots_Policy::FROM_DASHBOARD => __( 'dashboard', 'crawlwatch-monitor' ),
			Robots_Policy::FROM_ADMIN     => __( 'administration', 'crawlwatch-monitor' ),
		);
		$undone  = array();
		?>
		<table class="widefat striped">
			<?php self::head( array( __( 'Date', 'crawlwatch-monitor' ), __( 'robots.txt token', 'crawlwatch-monitor' ), __( 'Change', 'crawlwatch-monitor' ), __( 'Made from', 'crawlwatch-monitor' ), '' ) ); ?>
			<tbody>
				<?php foreach ( $history as $entry ) : ?>
					<?php
					$token = (string) ( $entry['token'] ?? '' );
					// Only the latest change of a token can be undone, and only while it holds.
					$now      = Robots_Policy::CLEAR === ( $entry['action'] ?? '' ) ? null : ( $entry['action'] ?? null );
					$undoable = ! isset( $undone[ $token ] ) && $this->policy->rule( $token ) === $now;
					$undone[ $token ] = true;
					?>
					<tr>
						<td><?php echo esc_html( wp_date( get_option( 'date_format' ) . ' ' . get_option( 'time_format' ), (int) ( $entry['time'] ?? 0 ) ) ); ?></td>
						<td><code><?php echo esc_html( $token ); ?></code></td>
						<td><?php echo esc_html( $this->rule_label( (string) ( $entry['action'] ?? '' ) ) ); ?></td>
						<td><?php echo esc_html( $sources[ $entry['source'] ?? '' ] ?? '' ); ?></td>
						<td>
							<?php
							if ( $undoable ) {
								self::change_button( $token, (string) ( $entry['previous'] ?? Robots_Policy::CLEAR ), __( 'Undo', 'crawlwatch-monitor' ) );
							}
							?>
						</td>
					</tr>
				<?php endforeach; ?>
			</tbody>
		</table>
		<?php
	}

	/** A button of the rules' form: it sends "token:action", asking first when $confirm says something. */
	private static function change_button( string $token, string $action, string $label, bool $off = false, string $confirm = '' ): void {
		printf(
			'<button type="submit" class="button button-small" name="robots_rule" value="%s"%s%s>%s</button> ',
			esc_attr( $token . ':' . $action ),
			$off ? ' disabled' : '',
			'' === $confirm ? '' : ' onclick="return confirm(' . esc_attr( wp_json_encode( $confirm ) ) . ');"',
			esc_html( $label )
		);
	}

	/** @param string[] $labels one per column */
	private static function head( array $labels ): void {
		echo '<thead><tr>';
		foreach ( $labels as $label ) {
			echo '<th scope="col">' . esc_html( $label ) . '</th>';
		}
		echo '</tr></thead>';
	}

	private function rule_label( string $action ): string {
		return match ( $action ) {
			Robots_Policy::BLOCK  => __( 'Blocked', 'crawlwatch-monitor' ),
			Robots_Policy::ALLOW  => __( 'Allowed', 'crawlwatch-monitor' ),
			Robots_Policy::REFUSE => __( 'Refused (403)', 'crawlwatch-monitor' ),
			Robots_Policy::CLEAR  => __( 'Rule removed', 'crawlwatch-monitor' ),
			default               => $action,
		};
	}

	/**
	 * Whether robots.txt says less than the rule means: another group for the
	 * same crawler prevails, or a file is served (refuse's 403 works anyway).
	 */
	private function falls_short( string $rule, string $root, bool $is_file ): bool {
		if ( Robots_Policy::ALLOW === $rule ) {
			return Robots_Txt::ALLOWED !== $root;
		}
		return Robots_Txt::BLOCKED !== $root && ! ( $is_file && Robots_Policy::REFUSE === $rule );
	}
}
