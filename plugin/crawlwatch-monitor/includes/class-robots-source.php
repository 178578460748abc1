<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The robots.txt the site serves at this moment: a robots.txt file at the
 * site's root if there is one (the web server sends it without WordPress),
 * else the one WordPress makes, with every plugin's robots_txt filter and
 * the "discourage search engines" setting (which core passes to them).
 *
 * The parsed rules are kept in an option keyed by a hash of the content, so
 * a large file is parsed once per change rather than per request; the option
 * also remembers since when the content is what it is.
 */
final class Robots_Source {
	public const FILE          = 'file';
	public const VIRTUAL       = 'virtual';
	public const CACHE_OPTION  = 'crawlwatch_monitor_robots_cache';
	public const CHANGED_EVENT = 'crawlwatch_monitor_robots_changed';

	/** @var array{hash: string, rules: Robots_Txt, since: int}|null */
	private ?array $memo = null;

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
		$hash = hash( 'sha256', $content );
		if ( $hash !== ( $this->memo['hash'] ?? null ) ) {
			$this->memo = $this->cached( $hash ) ?? $this->remember( $hash, $content );
		}
		return array(
			'rules' => $this->memo['rules'],
			'since' => $this->memo['since'],
		);
	}

	private function cached( string $hash ): ?array {
		$cache = get_option( self::CACHE_OPTION );
		if ( ! is_array( $cache ) || ( $cache['hash'] ?? null ) !== $hash || ! is_array( $cache['rules'] ?? null ) ) {
			return null;
		}
		$rules = Robots_Txt::from_array( $cache['rules'] );
		return null === $rules ? null : array( 'hash' => $hash, 'rules' => $rules, 'since' => (int) ( $cache['since'] ?? 0 ) );
	}

	/** Parses new content, keeps it and tells whoever listens that the rules changed. */
	private function remember( string $hash, string $content ): array {
		$rules    = Robots_Txt::parse( $content );
		$previous = get_option( self::CACHE_OPTION );
		$since    = time();
		update_option(
			self::CACHE_OPTION,
			array( 'hash' => $hash, 'since' => $since, 'rules' => $rules->to_array() ),
			false
		);
		/**
		 * The robots.txt served has changed (or is read for the first time).
		 *
		 * @param string      $hash     SHA-256 of the new content
		 * @param string|null $previous SHA-256 of the content before, null the first time
		 */
		do_action( self::CHANGED_EVENT, $hash, is_array( $previous ) ? ( $previous['hash'] ?? null ) : null );
		return array( 'hash' => $hash, 'rules' => $rules, 'since' => $since );
	}
}
