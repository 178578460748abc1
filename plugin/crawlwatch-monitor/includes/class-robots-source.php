<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The robots.txt the site serves at this moment: a robots.txt file at the
 * site's root if there is one (the web server sends it without WordPress),
 * else the one WordPress makes, with every plugin's robots_txt filter and
 * the "discourage search engines" setting (which core passes to them).
 *
 * The parsed rules are cached under a hash of the content, in WordPress's
 * object cache: for the request, or across requests where the site has a
 * persistent cache. Kept in the database instead, a 500 KiB file took as
 * long to read back as to parse (about 150 ms), while an everyday robots.txt
 * parses in a few hundredths of a millisecond. A small autoloaded option
 * remembers which content was seen last and since when, so a change is
 * noticed, once, whatever reads the rules first.
 */
final class Robots_Source {
	public const FILE          = 'file';
	public const VIRTUAL       = 'virtual';
	public const SEEN_OPTION   = 'crawlwatch_monitor_robots_seen';
	public const CHANGED_EVENT = 'crawlwatch_monitor_robots_changed';
	private const CACHE_GROUP  = 'crawlwatch_monitor';

	/**
	 * @param string|null $root the folder the site's address points to (default: WordPress's home path)
	 */
	public function __construct( private ?string $root = null ) {}

	/**
	 * @return array{source: string, content: string, rules: Robots_Txt, since: int}
	 *         since: when this content was first seen (Unix time)
	 */
	public function current(): array {
		$file    = $this->file_path();
		$source  = is_file( $file ) ? self::FILE : self::VIRTUAL;
		$content = self::FILE === $source ? $this->read_file( $file ) : self::virtual();
		return array( 'source' => $source, 'content' => $content ) + $this->parsed( $content );
	}

	/** Whether a crawler known by $tokens (own token first) may fetch $path under the rules served now. */
	public function allows( array $tokens, string $path ): bool {
		return $this->current()['rules']->allows( $tokens, $path );
	}

	public function is_file(): bool {
		return is_file( $this->file_path() );
	}

	/**
	 * What do_robots() prints, without its Content-Type header: the page may be
	 * an API answer being built, or a page whose headers are long gone.
	 * Follows core since 5.3, where "discourage search engines" no longer
	 * writes rules itself but reaches the filters as $public.
	 */
	public static function virtual(): string {
		ob_start();
		do_action( 'do_robotstxt' );
		$path    = (string) wp_parse_url( site_url(), PHP_URL_PATH );
		$output  = "User-agent: *\n";
		$output .= "Disallow: $path/wp-admin/\n";
		$output .= "Allow: $path/wp-admin/admin-ajax.php\n";
		echo apply_filters( 'robots_txt', $output, get_option( 'blog_public' ) ); // phpcs:ignore WordPress.Security.EscapeOutput -- captured as text, as core prints it
		return (string) ob_get_clean();
	}

	private function file_path(): string {
		if ( null === $this->root ) {
			if ( ! function_exists( 'get_home_path' ) ) {
				require_once ABSPATH . 'wp-admin/includes/file.php';
			}
			$this->root = get_home_path();
		}
		return trailingslashit( $this->root ) . 'robots.txt';
	}

	/** The file's first 500 KiB: crawlers read no further. */
	private function read_file( string $file ): string {
		$handle = @fopen( $file, 'rb' ); // phpcs:ignore WordPress.PHP.NoSilencedErrors -- an unreadable file reads as empty
		if ( false === $handle ) {
			return '';
		}
		$content = (string) fread( $handle, Robots_Txt::LIMIT );
		fclose( $handle );
		return $content;
	}

	/** @return array{rules: Robots_Txt, since: int} */
	private function parsed( string $content ): array {
		$hash  = hash( 'sha256', $content );
		$rules = wp_cache_get( 'robots_' . $hash, self::CACHE_GROUP );
		if ( ! $rules instanceof Robots_Txt ) {
			$rules = Robots_Txt::parse( $content );
			wp_cache_set( 'robots_' . $hash, $rules, self::CACHE_GROUP, DAY_IN_SECONDS );
		}
		return array(
			'rules' => $rules,
			'since' => $this->seen( $hash ),
		);
	}

	/** Since when the content with this hash is served; notes and announces a change. */
	private function seen( string $hash ): int {
		$seen = get_option( self::SEEN_OPTION );
		if ( is_array( $seen ) && ( $seen['hash'] ?? null ) === $hash ) {
			return (int) ( $seen['since'] ?? 0 );
		}
		$since = time();
		update_option( self::SEEN_OPTION, array( 'hash' => $hash, 'since' => $since ), true );
		/**
		 * The robots.txt served has changed (or is read for the first time).
		 *
		 * @param string      $hash     SHA-256 of the new content
		 * @param string|null $previous SHA-256 of the content before, null the first time
		 */
		do_action( self::CHANGED_EVENT, $hash, is_array( $seen ) ? ( $seen['hash'] ?? null ) : null );
		return $since;
	}
}
