<?php
namespace CrawlwatchMonitor\Admin;

use CrawlwatchMonitor\Auth;
use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Settings;

defined( 'ABSPATH' ) || exit;

/**
 * Settings → Crawlwatch Monitor, for administrators: the API key (shown once
 * after it is made, since only its hash is kept), its regeneration, the
 * retention period, the ignored paths, the robots.txt rules and a short summary.
 */
final class Settings_Page {
	private const SLUG       = 'crawlwatch-monitor';
	private const CAPABILITY = 'manage_options';
	private const SAVE       = 'crawlwatch_monitor_save';
	private const REGENERATE = 'crawlwatch_monitor_regenerate';

	private ?string $shown_key = null;
	private ?Robots_Section $robots = null;

	public function __construct( private Auth $auth, private Settings $settings, private Plugin $plugin ) {}

	public function register(): void {
		add_action( 'admin_menu', array( $this, 'add_page' ) );
		add_action( 'admin_notices', array( $this, 'new_key_notice' ) );
		add_filter( 'plugin_action_links_' . plugin_basename( CRAWLWATCH_MONITOR_FILE ), array( $this, 'action_links' ) );
	}

	public function add_page(): void {
		$hook = add_options_page(
			__( 'Crawlwatch Monitor', 'crawlwatch-monitor' ),
			__( 'Crawlwatch Monitor', 'crawlwatch-monitor' ),
			self::CAPABILITY,
			self::SLUG,
			array( $this, 'render' )
		);
		if ( $hook ) {
			add_action( 'load-' . $hook, array( $this, 'handle_post' ) );
		}
	}

	public function action_links( array $links ): array {
		$url = admin_url( 'options-general.php?page=' . self::SLUG );
		array_unshift( $links, '<a href="' . esc_url( $url ) . '">' . esc_html__( 'Settings', 'crawlwatch-monitor' ) . '</a>' );
		return $links;
	}

	/** After activation, points the administrator to the page that shows the new key. */
	public function new_key_notice(): void {
		$screen = get_current_screen();
		if ( ! current_user_can( self::CAPABILITY ) || ! $this->auth->has_pending_key() || ( $screen && 'settings_page_' . self::SLUG === $screen->id ) ) {
			return;
		}
		printf(
			'<div class="notice notice-info"><p>%s <a href="%s">%s</a></p></div>',
			esc_html__( 'Crawlwatch Monitor is recording crawler visits. Its API key for the dashboard is ready.', 'crawlwatch-monitor' ),
			esc_url( admin_url( 'options-general.php?page=' . self::SLUG ) ),
			esc_html__( 'Show the API key', 'crawlwatch-monitor' )
		);
	}

	public function handle_post(): void {
		if ( 'POST' !== ( $_SERVER['REQUEST_METHOD'] ?? '' ) ) {
			return;
		}
		if ( ! current_user_can( self::CAPABILITY ) ) {
			wp_die( esc_html__( 'You are not allowed to change these settings.', 'crawlwatch-monitor' ), 403 );
		}
		$action = isset( $_POST['crawlwatch_action'] ) ? sanitize_key( wp_unslash( $_POST['crawlwatch_action'] ) ) : '';
		if ( 'regenerate' === $action ) {
			check_admin_referer( self::REGENERATE );
			if ( ! $this->auth->uses_constant() ) {
				$this->auth->regenerate_key();
			}
			$done = 'key';
		} elseif ( 'save' === $action ) {
			check_admin_referer( self::SAVE );
			$this->settings->save(
				isset( $_POST['retention_days'] ) ? absint( wp_unslash( $_POST['retention_days'] ) ) : 0,
				isset( $_POST['ignored_paths'] ) ? sanitize_textarea_field( wp_unslash( $_POST['ignored_paths'] ) ) : ''
			);
			if ( ! $this->settings->proxies_from_constants() ) {
				$this->settings->save_proxies(
					isset( $_POST['trusted_proxies'] ) ? sanitize_textarea_field( wp_unslash( $_POST['trusted_proxies'] ) ) : '',
					isset( $_POST['client_ip_header'] ) ? sanitize_text_field( wp_unslash( $_POST['client_ip_header'] ) ) : ''
				);
			}
			$done = 'saved';
		} elseif ( $this->robots()->handles( $action ) ) {
			$done = $this->robots()->handle( $action );
		} else {
			return;
		}
		wp_safe_redirect( add_query_arg( 'crawlwatch_done', $done, admin_url( 'options-general.php?page=' . self::SLUG ) ) );
		exit;
	}

	public function render(): void {
		if ( ! current_user_can( self::CAPABILITY ) ) {
			return;
		}
		$this->shown_key = $this->auth->uses_constant() ? null : $this->auth->take_pending_key();
		$done            = isset( $_GET['crawlwatch_done'] ) ? sanitize_key( wp_unslash( $_GET['crawlwatch_done'] ) ) : '';
		$summary         = $this->plugin->reports()->summary();
		$database        = $this->plugin->reports()->database();
		?>
		<div class="wrap">
			<h1><?php esc_html_e( 'Crawlwatch Monitor', 'crawlwatch-monitor' ); ?></h1>
			<?php if ( 'saved' === $done ) : ?>
				<div class="notice notice-success"><p><?php esc_html_e( 'Settings saved.', 'crawlwatch-monitor' ); ?></p></div>
			<?php endif; ?>
			<?php $this->robots()->notice( $done ); ?>

			<h2><?php esc_html_e( 'Connecting the dashboard', 'crawlwatch-monitor' ); ?></h2>
			<p><?php esc_html_e( 'In Crawlwatch Dashboard, open Paramètres and add this site with the address and the API key below.', 'crawlwatch-monitor' ); ?></p>
			<table class="form-table" role="presentation">
				<tr>
					<th scope="row"><label for="crawlwatch-site-url"><?php esc_html_e( 'Site address', 'crawlwatch-monitor' ); ?></label></th>
					<td><input type="text" id="crawlwatch-site-url" class="regular-text code" readonly value="<?php echo esc_attr( home_url() ); ?>"></td>
				</tr>
				<tr>
					<th scope="row"><label for="crawlwatch-api-key"><?php esc_html_e( 'API key', 'crawlwatch-monitor' ); ?></label></th>
					<td><?php $this->render_key(); ?></td>
				</tr>
			</table>

			<h2><?php esc_html_e( 'Recording', 'crawlwatch-monitor' ); ?></h2>
			<form method="post">
				<?php wp_nonce_field( self::SAVE ); ?>
				<input type="hidden" name="crawlwatch_action" value="save">
				<table class="form-table" role="presentation">
					<tr>
						<th scope="row"><label for="crawlwatch-retention"><?php esc_html_e( 'Keep single visits for', 'crawlwatch-monitor' ); ?></label></th>
						<td>
							<select id="crawlwatch-retention" name="retention_days">
								<?php foreach ( Settings::RETENTION_CHOICES as $days ) : ?>
									<option value="<?php echo esc_attr( (string) $days ); ?>" <?php selected( $this->settings->retention_days(), $days ); ?>>
										<?php
										/* translators: %d: a number of days */
										echo esc_html( sprintf( _n( '%d day', '%d days', $days, 'crawlwatch-monitor' ), $days ) );
										?>
									</option>
								<?php endforeach; ?>
							</select>
							<p class="description"><?php esc_html_e( 'Older single visits are deleted every day. Daily totals are kept for good, so the dashboard still shows older periods.', 'crawlwatch-monitor' ); ?></p>
						</td>
					</tr>
					<tr>
						<th scope="row"><label for="crawlwatch-ignored"><?php esc_html_e( 'Paths not to record', 'crawlwatch-monitor' ); ?></label></th>
						<td>
							<textarea id="crawlwatch-ignored" name="ignored_paths" rows="5" class="large-text code"><?php echo esc_textarea( implode( "\n", $this->settings->ignored_paths() ) ); ?></textarea>
							<p class="description"><?php esc_html_e( 'One path per line, starting with "/". Every address that begins with one of them is left out, for example /wp-content/uploads/.', 'crawlwatch-monitor' ); ?></p>
						</td>
					</tr>
				</table>
				<?php $this->render_proxies(); ?>
				<?php submit_button( __( 'Save settings', 'crawlwatch-monitor' ) ); ?>
			</form>

			<?php $this->robots()->render(); ?>

			<h2><?php esc_html_e( 'Summary', 'crawlwatch-monitor' ); ?></h2>
			<table class="widefat striped" style="max-width: 40em">
				<tbody>
					<tr><th scope="row"><?php esc_html_e( 'Crawler visits today', 'crawlwatch-monitor' ); ?></th><td><?php echo esc_html( number_format_i18n( $summary['today'] ) ); ?></td></tr>
					<tr><th scope="row"><?php esc_html_e( 'Crawler visits in the last 7 days', 'crawlwatch-monitor' ); ?></th><td><?php echo esc_html( number_format_i18n( $summary['week'] ) ); ?></td></tr>
					<tr><th scope="row"><?php esc_html_e( 'Visits recorded in all', 'crawlwatch-monitor' ); ?></th><td><?php echo esc_html( number_format_i18n( $database['total_rows'] ) ); ?></td></tr>
					<tr><th scope="row"><?php esc_html_e( 'Stored data', 'crawlwatch-monitor' ); ?></th><td><?php echo esc_html( number_format_i18n( $database['size_mb'], 2 ) . ' MB' ); ?></td></tr>
				</tbody>
			</table>
		</div>
		<?php
	}

	private function robots(): Robots_Section {
		return $this->robots ??= new Robots_Section( $this->plugin->robots_policy(), $this->plugin->robots(), $this->plugin->robots_tokens() );
	}

	/**
	 * The proxy settings: crawler visits are checked against their client's
	 * address, which a reverse proxy or CDN hides behind its own.
	 */
	private function render_proxies(): void {
		$fixed = $this->settings->proxies_from_constants();
		?>
		<h2><?php esc_html_e( 'Visitor address behind a proxy', 'crawlwatch-monitor' ); ?></h2>
		<p><?php esc_html_e( 'To tell real crawlers from impostors, the plugin checks the address a visit comes from; it never stores it. If your site sits behind a reverse proxy or a CDN, name the proxies and the header in which they pass on the address of the visitor. Leave both empty otherwise: a header sent by anyone else is ignored.', 'crawlwatch-monitor' ); ?></p>
		<?php if ( $fixed ) : ?>
			<p><?php esc_html_e( 'These settings are defined in wp-config.php (CRAWLWATCH_MONITOR_TRUSTED_PROXIES, CRAWLWATCH_MONITOR_CLIENT_IP_HEADER). Change them there.', 'crawlwatch-monitor' ); ?></p>
		<?php endif; ?>
		<table class="form-table" role="presentation">
			<tr>
				<th scope="row"><label for="crawlwatch-proxies"><?php esc_html_e( 'Trusted proxies', 'crawlwatch-monitor' ); ?></label></th>
				<td>
					<textarea id="crawlwatch-proxies" name="trusted_proxies" rows="3" class="large-text code" <?php disabled( $fixed ); ?>><?php echo esc_textarea( implode( "\n", $this->settings->trusted_proxies() ) ); ?></textarea>
					<p class="description"><?php esc_html_e( 'Addresses or ranges (CIDR), one per line or separated by commas, for example 203.0.113.10 or 2001:db8::/32.', 'crawlwatch-monitor' ); ?></p>
				</td>
			</tr>
			<tr>
				<th scope="row"><label for="crawlwatch-ip-header"><?php esc_html_e( 'Header with the visitor address', 'crawlwatch-monitor' ); ?></label></th>
				<td>
					<input type="text" id="crawlwatch-ip-header" name="client_ip_header" class="regular-text code" value="<?php echo esc_attr( $this->settings->client_ip_header() ); ?>" placeholder="X-Forwarded-For" <?php disabled( $fixed ); ?>>
					<p class="description"><?php esc_html_e( 'Read only on requests that come from a trusted proxy; the right-most address that is not a trusted proxy is taken.', 'crawlwatch-monitor' ); ?></p>
				</td>
			</tr>
		</table>
		<?php
	}

	private function render_key(): void {
		if ( $this->auth->uses_constant() ) {
			echo '<p>' . esc_html__( 'The API key is defined in wp-config.php (CRAWLWATCH_MONITOR_API_KEY). Change it there.', 'crawlwatch-monitor' ) . '</p>';
			return;
		}
		if ( null !== $this->shown_key ) {
			?>
			<input type="text" id="crawlwatch-api-key" class="large-text code" style="max-width: 36em" readonly value="<?php echo esc_attr( $this->shown_key ); ?>" onfocus="this.select()">
			<p class="description"><strong><?php esc_html_e( 'Copy this key now: for your safety only a fingerprint of it is kept, so it will not be shown again.', 'crawlwatch-monitor' ); ?></strong></p>
			<?php
		} else {
			echo '<p id="crawlwatch-api-key">' . esc_html__( 'The key was shown when it was made and is not kept in clear. If you no longer have it, make a new one.', 'crawlwatch-monitor' ) . '</p>';
		}
		?>
		<form method="post" onsubmit="return confirm(<?php echo esc_attr( wp_json_encode( __( 'The current key will stop working at once. Make a new key?', 'crawlwatch-monitor' ) ) ); ?>);">
			<?php wp_nonce_field( self::REGENERATE ); ?>
			<input type="hidden" name="crawlwatch_action" value="regenerate">
			<?php submit_button( __( 'Generate a new key', 'crawlwatch-monitor' ), 'secondary', 'submit', false ); ?>
		</form>
		<?php
	}
}
