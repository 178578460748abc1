<?php
namespace CrawlwatchMonitor\Tests;

use CrawlwatchMonitor\Robots_Txt;

/**
 * The robots.txt reader against RFC 9309's own examples (groups and their
 * merging, longest match, the special characters, the percent-encoding
 * table, the two examples at the end) and the traps site owners fall into.
 */
final class RobotsTxtTest extends Test_Case {
	/** The RFC's first example, as printed. */
	private const SIMPLE = "User-Agent: *\nDisallow: *.gif$\nDisallow: /example/\nAllow: /publications/\n\nUser-Agent: foobot\nDisallow:/\nAllow:/example/page.html\nAllow:/example/allowed.gif\n\nUser-Agent: barbot\nUser-Agent: bazbot\nDisallow: /example/page.html\n\nUser-Agent: quxbot\n";

	public static function verdicts(): array {
		$simple  = self::SIMPLE;
		$longest = "User-Agent: foobot\nAllow: /example/page/\nDisallow: /example/page/disallowed.gif\n";
		$merged  = "user-agent: ExampleBot\ndisallow: /foo\ndisallow: /bar\n\nuser-agent: ExampleBot\ndisallow: /baz\n";
		$special = "User-agent: *\nDisallow: /\nallow: /this/path/exactly$\nallow: /that/*/exactly # comment in line\n# comment on its own line\nAllow: /path/file-with-a-%2A.html\nAllow: /path/foo-%24\n";
		$encoded = "User-agent: *\nDisallow: /foo/bar?baz=quz\nDisallow: /foo/bar?baz=https%3A%2F%2Ffoo.bar\nDisallow: /foo/bar/\u{30c4}\nDisallow: /foo/bar/%62%61%7A\nDisallow: /a/b\n";
		$cases   = array(
			// The first example: each crawler and the group it obeys.
			'* may read publications'            => array( $simple, 'otherbot', '/publications/2024.html', true ),
			'* may not read /example/'           => array( $simple, 'otherbot', '/example/index.html', false ),
			'* may not read a gif anywhere'      => array( $simple, 'otherbot', '/images/logo.gif', false ),
			'$ ends the gif rule'                => array( $simple, 'otherbot', '/images/logo.gif?size=2', true ),
			'* may read the rest'                => array( $simple, 'otherbot', '/index.html', true ),
			'foobot: its allowed page'           => array( $simple, 'foobot', '/example/page.html', true ),
			'foobot: its allowed gif'            => array( $simple, 'foobot', '/example/allowed.gif', true ),
			'foobot: nothing else'               => array( $simple, 'foobot', '/publications/', false ),
			'token case does not matter'         => array( $simple, 'FooBot', '/example/other.html', false ),
			'barbot shares a group'              => array( $simple, 'barbot', '/example/page.html', false ),
			'bazbot shares it too'               => array( $simple, 'bazbot', '/example/page.html', false ),
			'bazbot does not obey *'             => array( $simple, 'bazbot', '/images/logo.gif', true ),
			'quxbot: an empty group allows all'  => array( $simple, 'quxbot', '/example/', true ),
			// Longest match.
			'the longer disallow wins'           => array( $longest, 'foobot', '/example/page/disallowed.gif', false ),
			'the shorter allow covers the rest'  => array( $longest, 'foobot', '/example/page/other.gif', true ),
			// Two groups for one token are one group.
			'merged: first group'                => array( $merged, 'examplebot', '/foo', false ),
			'merged: second group'               => array( $merged, 'ExampleBot', '/baz/qux', false ),
			'merged: the rest'                   => array( $merged, 'ExampleBot', '/qux', true ),
			// Special characters.
			'$: exactly that path'               => array( $special, 'a', '/this/path/exactly', true ),
			'$: not a longer one'                => array( $special, 'a', '/this/path/exactly/more', false ),
			'*: any run of octets'               => array( $special, 'a', '/that/one/two/exactly', true ),
			'*: the slashes stay'                => array( $special, 'a', '/that/exactly', false ),
			'%2A in a rule is a literal *'       => array( $special, 'a', '/path/file-with-a-*.html', true ),
			'%24 in a rule is a literal $'       => array( $special, 'a', '/path/foo-$', true ),
			'a literal * is no wildcard'         => array( "User-agent: *\nDisallow: /\nAllow: /path/%2A\n", 'a', '/path/anything', false ),
			// The percent-encoding table.
			'reserved characters as they come'   => array( $encoded, 'a', '/foo/bar?baz=quz', false ),
			'an encoded query'                   => array( $encoded, 'a', '/foo/bar?baz=https%3a%2f%2ffoo.bar', false ),
			'UTF-8 in the rule, escaped path'    => array( $encoded, 'a', '/foo/bar/%E3%83%84', false ),
			'UTF-8 in both'                      => array( $encoded, 'a', "/foo/bar/\u{30c4}", false ),
			'escaped letters are letters'        => array( $encoded, 'a', '/foo/bar/baz', false ),
			'letters match escaped letters'      => array( "User-agent: *\nDisallow: /baz\n", 'a', '/%62%61%7a', false ),
			'an escaped slash is no slash'       => array( $encoded, 'a', '/a%2Fb', true ),
			// Traps.
			'a full User-Agent names Mozilla'    => array( "User-agent: Mozilla/5.0 (compatible; GPTBot/1.0; +https://openai.com/gptbot)\nDisallow: /\n", 'GPTBot', '/', true ),
			'…and leaves the crawler to *'       => array( "User-agent: Mozilla/5.0 (compatible; GPTBot/1.0)\nDisallow: /\n\nUser-agent: *\nDisallow: /private/\n", 'GPTBot', '/private/x', false ),
			'a version after the token counts'   => array( "User-agent: GPTBot/1.0\nDisallow: /\n", 'GPTBot', '/', false ),
			'an empty Disallow allows all'       => array( "User-agent: *\nDisallow:\n", 'a', '/anything', true ),
			'an empty named group beats *'       => array( "User-agent: *\nDisallow: /\n\nUser-agent: foobot\nDisallow:\n", 'foobot', '/x', true ),
			'Sitemap between agent and rules'    => array( "User-agent: foobot\nSitemap: https://example.com/sitemap.xml\nDisallow: /private/\n", 'foobot', '/private/a', false ),
			'Sitemap between two agent lines'    => array( "User-agent: foobot\nSitemap: /s.xml\nUser-agent: barbot\nDisallow: /shared/\n", 'foobot', '/shared/', false ),
			'Crawl-delay between rules'          => array( "User-agent: foobot\nDisallow: /a/\nCrawl-delay: 10\nDisallow: /b/\n", 'foobot', '/b/', false ),
			'an agent line after rules is new'   => array( "User-agent: foobot\nDisallow: /a/\nUser-agent: barbot\nDisallow: /b/\n", 'foobot', '/b/', true ),
			'rules before any agent are nobody’s' => array( "Disallow: /\n\nUser-agent: *\nAllow: /x\n", 'a', '/', true ),
			'keys in any case'                   => array( "USER-AGENT: FooBot\nDISALLOW: /x\n", 'foobot', '/x', false ),
			'CR line ends'                       => array( "User-agent: *\rDisallow: /x\r", 'a', '/x', false ),
			'CRLF line ends'                     => array( "User-agent: *\r\nDisallow: /x\r\n", 'a', '/x', false ),
			'a byte-order mark'                  => array( "\xEF\xBB\xBFUser-agent: *\nDisallow: /x\n", 'a', '/x', false ),
			'Allow wins a tie'                   => array( "User-agent: *\nDisallow: /page\nAllow: /page\n", 'a', '/page', true ),
			'…also written differently'          => array( "User-agent: *\nDisallow: /page\nAllow: /%70age\n", 'a', '/page', true ),
			'robots.txt is always allowed'       => array( "User-agent: *\nDisallow: /\n", 'a', '/robots.txt', true ),
			'no groups: all allowed'             => array( '', 'a', '/', true ),
			'no * group: others are free'        => array( "User-agent: foobot\nDisallow: /\n", 'otherbot', '/', true ),
			'a named group beats *'              => array( "User-agent: *\nDisallow: /\n\nUser-agent: foobot\nAllow: /\n", 'foobot', '/x', true ),
			'* is a fallback, not a name'        => array( "User-agent: *\nDisallow: /\n\nUser-agent: foobot\nAllow: /\n", 'barbot', '/x', false ),
			'many stars stay cheap'              => array( "User-agent: *\nDisallow: /" . str_repeat( '*a', 200 ) . "$\n", 'a', '/' . str_repeat( 'a', 5000 ) . 'b', true ),
		);
		// A crawler with a fallback token obeys its own group first.
		$google = "User-agent: Googlebot\nDisallow: /\n";
		$cases['the fallback token']       = array( $google, array( 'Googlebot-Image', 'Googlebot' ), '/photo.jpg', false );
		$cases['its own token first']      = array( $google . "\nUser-agent: Googlebot-Image\nAllow: /\n", array( 'Googlebot-Image', 'Googlebot' ), '/photo.jpg', true );
		$cases['neither: *']               = array( "User-agent: *\nDisallow: /\n", array( 'Googlebot-Image', 'Googlebot' ), '/photo.jpg', false );

		// The 500 KiB limit: rules past it do not count, nor does a line it cuts
		// ("Disallow: /" within it, "private/" past it: read in half, it would
		// block the whole site); a line whose end of line comes right after it is whole.
		$head                                = "User-agent: *\n";
		$late                                = self::pad_to( $head, Robots_Txt::LIMIT ) . "Disallow: /late/\n";
		$cut                                 = self::pad_to( $head, Robots_Txt::LIMIT - strlen( 'Disallow: /' ) ) . "Disallow: /private/\n";
		$whole                               = self::pad_to( $head, Robots_Txt::LIMIT - strlen( 'Disallow: /kept/' ) ) . "Disallow: /kept/\nDisallow: /\n";
		$cases['a rule past 500 KiB']        = array( $late, 'a', '/late/', true );
		$cases['a rule cut at 500 KiB']      = array( $cut, 'a', '/', true );
		$cases['…nor its whole path']        = array( $cut, 'a', '/private/', true );
		$cases['a line ending at the limit'] = array( $whole, 'a', '/kept/', false );
		$cases['…and the one after it']      = array( $whole, 'a', '/other/', true );
		return $cases;
	}

	/** @dataProvider verdicts */
	public function test_decides_as_the_rfc_says( string $content, string|array $tokens, string $path, bool $allowed ): void {
		$this->assertSame( $allowed, Robots_Txt::parse( $content )->allows( $tokens, $path ) );
	}

	public static function roots(): array {
		return array(
			'all disallowed'              => array( "User-agent: *\nDisallow: /\n", Robots_Txt::BLOCKED ),
			'some allowed, root not'      => array( "User-agent: *\nDisallow: /\nAllow: /public/\n", Robots_Txt::BLOCKED ),
			'WordPress’s own'             => array( "User-agent: *\nDisallow: /wp-admin/\nAllow: /wp-admin/admin-ajax.php\n", Robots_Txt::PARTIAL ),
			'a pattern'                   => array( "User-agent: *\nDisallow: *.gif$\n", Robots_Txt::PARTIAL ),
			'an empty Disallow'           => array( "User-agent: *\nDisallow:\n", Robots_Txt::ALLOWED ),
			'a disallow that loses a tie' => array( "User-agent: *\nDisallow: /\nAllow: /\nDisallow: /x\nAllow: /x\n", Robots_Txt::ALLOWED ),
			'nothing at all'              => array( '', Robots_Txt::ALLOWED ),
			'another crawler’s rules'     => array( "User-agent: foobot\nDisallow: /\n", Robots_Txt::ALLOWED ),
		);
	}

	/** @dataProvider roots */
	public function test_says_what_the_rules_mean_for_the_site_as_a_whole( string $content, string $root ): void {
		$this->assertSame( $root, Robots_Txt::parse( $content )->root( 'GPTBot' ) );
	}

	public function test_names_the_lines_a_crawler_obeys_and_the_rule_that_decides(): void {
		$rules = Robots_Txt::parse( self::SIMPLE );
		$this->assertSame( array( 6, 7, 8, 9 ), $rules->lines_for( 'FOOBOT' ) );
		$this->assertSame( array( 11, 12, 13 ), $rules->lines_for( 'bazbot' ) );
		$this->assertSame( array( 15 ), $rules->lines_for( 'quxbot' ) );
		$this->assertSame( array( 1, 2, 3, 4 ), $rules->lines_for( 'otherbot' ) );
		$this->assertSame( array( 'allowed' => true, 'line' => 8 ), $rules->decide( 'foobot', '/example/page.html' ) );
		$this->assertSame( array( 'allowed' => false, 'line' => 2 ), $rules->decide( 'otherbot', '/a.gif' ) );
		$this->assertSame( array( 'allowed' => true, 'line' => null ), $rules->decide( 'otherbot', '/index.html' ) );
	}

	/** $head and a comment line, so that the next line starts at octet $offset. */
	private static function pad_to( string $head, int $offset ): string {
		return $head . '#' . str_repeat( 'x', $offset - strlen( $head ) - 2 ) . "\n";
	}
}
