<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * The reverse-then-forward DNS check that Google, Bing, Apple, Yandex, Baidu
 * and others document: the address's host name must lie under the operator's
 * domain, and that name must resolve back to the address. A failed lookup
 * leaves the visit unverified, never an impostor.
 *
 * It takes up to three lookups, so it belongs after the answer has been sent
 * (the recorder's shutdown work). Results are cached for a day under a keyed
 * hash of the address (the address itself is never stored), and fresh checks
 * are capped per minute: a flood of fake crawlers from changing addresses
 * meets the cap and stays unverified instead of making the site send DNS
 * queries for each of them.
 */
final class Dns_Verifier {
	private const CACHE_PREFIX   = 'crawlwatch_monitor_dns_';
	private const COUNTER_PREFIX = 'crawlwatch_monitor_dns_minute_';
	private const UNDECIDED_TTL  = 3600;

	public function __construct( private Resolver $resolver, private int $per_minute = 30 ) {}

	/**
	 * @param string[] $domains the operator's documented domains, e.g. googlebot.com
	 * @return string Verification::VERIFIED, ::IMPOSTOR or ::UNVERIFIED
	 */
	public function verify( string $address, array $domains ): string {
		$address = Address_Ranges::normalise( $address );
		if ( null === $address || array() === $domains ) {
			return Verification::UNVERIFIED;
		}
		$key    = self::CACHE_PREFIX . substr( hash_hmac( 'sha256', $address . "\n" . implode( ',', $domains ), wp_salt( 'nonce' ) ), 0, 40 );
		$cached = get_transient( $key );
		if ( is_string( $cached ) && in_array( $cached, Verification::VERDICTS, true ) ) {
			return $cached;
		}
		if ( ! $this->take_a_lookup() ) {
			return Verification::UNVERIFIED;
		}
		$verdict = $this->check( $address, $domains );
		set_transient( $key, $verdict, Verification::UNVERIFIED === $verdict ? self::UNDECIDED_TTL : DAY_IN_SECONDS );
		return $verdict;
	}

	private function check( string $address, array $domains ): string {
		$host = $this->resolver->reverse( $address );
		if ( null === $host || '' === $host ) {
			// No answer, or no name: nothing says the address is not theirs.
			return Verification::UNVERIFIED;
		}
		$host = strtolower( rtrim( $host, '.' ) );
		if ( ! self::under( $host, $domains ) ) {
			return Verification::IMPOSTOR;
		}
		$addresses = $this->resolver->forward( $host );
		if ( null === $addresses ) {
			return Verification::UNVERIFIED;
		}
		foreach ( $addresses as $forward ) {
			if ( Address_Ranges::normalise( (string) $forward ) === $address ) {
				return Verification::VERIFIED;
			}
		}
		// The name was set by whoever owns the address; the operator's DNS does not confirm it.
		return Verification::IMPOSTOR;
	}

	/** @param string[] $domains */
	public static function under( string $host, array $domains ): bool {
		foreach ( $domains as $domain ) {
			$domain = strtolower( trim( $domain, '.' ) );
			if ( '' !== $domain && ( $host === $domain || str_ends_with( $host, '.' . $domain ) ) ) {
				return true;
			}
		}
		return false;
	}

	/** Counts one fresh check against this minute's allowance; false once it is spent. */
	private function take_a_lookup(): bool {
		$key   = self::COUNTER_PREFIX . intdiv( time(), 60 );
		$count = (int) get_transient( $key );
		if ( $count >= $this->per_minute ) {
			return false;
		}
		// Not atomic: concurrent requests may overshoot the cap by a few, which it tolerates.
		set_transient( $key, $count + 1, 120 );
		return true;
	}
}
