<?php
namespace CrawlwatchMonitor\Admin;

use CrawlwatchMonitor\Plugin;
use CrawlwatchMonitor\Retention;
use CrawlwatchMonitor\Schema;

defined( 'ABSPATH' ) || exit;

/**
 * Network administration → Settings → Crawlwatch Monitor: each site's state
 * at a glance (set up, key, last rollup, scheduled tasks), with a link to the
 * site's own settings page, where its key and choices are managed.
 */
final class Network_Page {
	private const SLUG       = 'crawlwatch-monitor-network';
	private const CAPABILITY = 'manage_network_options';
	// A page lists this many sites; a larger network is said to be larger.
	private const SITES      = 200;

	public function __construct( private Plugin $plugin ) {}

	public function register(): void {
		add_action( 'network_admin_menu', array( $this, 'add_page' ) );
	}

	public function add_page(): void {
		add_submenu_page( 'settings.php', __( 'Crawlwatch Monitor', 'crawlwatch-monitor' ), __( 'Crawlwatch Monitor', 'crawlwatch-monitor' ), self::CAPABILITY, self::SLUG, array( $this, 'render' ) );
	}

	public function render(): void {
		if ( ! current_user_can( self::CAPABILITY ) ) {
			return;
		}
		$sites = get_sites( array( 'number' => self::SITES ) );
		$total = (int) get_sites( array( 'count' => true ) );
		?>
		<div class="wrap">
			<h1><?php esc_html_e( 'Crawlwatch Monitor', 'crawlwatch-monitor' ); ?></h1>
			<p><?php esc_html_e( 'Each site records its own crawler visits and has its own API key: connect each one to the dashboard with its address and key, from its own settings page.', 'crawlwatch-monitor' ); ?></p>
			<table class="widefat striped">
				<thead>
					<tr>
						<th scope="col"><?php esc_html_e( 'Site', 'crawlwatch-monitor' ); ?></th>
						<th scope="col"><?php esc_html_e( 'Set up', 'crawlwatch-monitor' ); ?></th>
						<th scope="col"><?php esc_html_e( 'API key', 'crawlwatch-monitor' ); ?></th>
						<th scope="col"><?php esc_html_e( 'Last rollup', 'crawlwatch-monitor' ); ?></th>
						<th scope="col"><?php esc_html_e( 'Scheduled tasks', 'crawlwatch-monitor' ); ?></th>
					</tr>
				</thead>
				<tbody>
					<?php foreach ( $sites as $site ) : ?>
						<?php $this->render_site( (int) $site->blog_id ); ?>
					<?php endforeach; ?>
				</tbody>
			</table>
			<?php if ( $total > count( $sites ) ) : ?>
				<p>
					<?php
					/* translators: 1: sites listed, 2: sites in the network */
					echo esc_html( sprintf( __( 'The first %1$d sites of %2$d are listed.', 'crawlwatch-monitor' ), count( $sites ), $total ) );
					?>
				</p>
			<?php endif; ?>
		</div>
		<?php
	}

	private function render_site( int $id ): void {
		switch_to_blog( $id );
		try {
			$set_up  = Schema::VERSION === (int) get_option( Schema::VERSION_OPTION, 0 );
			$ran     = $set_up ? $this->plugin->store()->last_run() : null;
			$tasks   = wp_next_scheduled( Retention::ROLLUP_HOOK ) && wp_next_scheduled( Retention::PURGE_HOOK );
			$name    = (string) get_option( 'blogname' );
			$link    = admin_url( 'options-general.php?page=crawlwatch-monitor' );
			$address = home_url( '/' );
			?>
			<tr>
				<td><a href="<?php echo esc_url( $link ); ?>"><strong><?php echo esc_html( '' !== $name ? $name : $address ); ?></strong></a><br><code><?php echo esc_html( $address ); ?></code></td>
				<td><?php echo $set_up ? esc_html__( 'Yes', 'crawlwatch-monitor' ) : esc_html__( 'Not yet: at the site\'s next request', 'crawlwatch-monitor' ); ?></td>
				<td><?php echo esc_html( $this->key_state() ); ?></td>
				<td><?php echo $ran ? esc_html( wp_date( get_option( 'date_format' ) . ' ' . get_option( 'time_format' ), $ran ) ) : '—'; ?></td>
				<td><?php echo $tasks ? esc_html__( 'Scheduled', 'crawlwatch-monitor' ) : esc_html__( 'Missing: put back at the site\'s next administration or cron request', 'crawlwatch-monitor' ); ?></td>
			</tr>
			<?php
		} finally {
			restore_current_blog();
		}
	}

	private function key_state(): string {
		$auth = $this->plugin->auth();
		return match ( true ) {
			$auth->uses_constant() => __( 'From wp-config.php', 'crawlwatch-monitor' ),
			$auth->salts_changed() => __( 'No longer works: WordPress\'s secret keys changed', 'crawlwatch-monitor' ),
			$auth->has_pending_key() => __( 'Made, waiting to be shown on the site\'s settings page', 'crawlwatch-monitor' ),
			$auth->pending_key_expired() => __( 'Never shown: generate a new one on the site\'s settings page', 'crawlwatch-monitor' ),
			'' !== (string) get_option( \CrawlwatchMonitor\Auth::HASH_OPTION, '' ) => __( 'Set', 'crawlwatch-monitor' ),
			default => __( 'None', 'crawlwatch-monitor' ),
		};
	}
}
