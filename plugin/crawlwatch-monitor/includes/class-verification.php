<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * Whether a crawler visit comes from the operator it claims. The catalogue
 * says per bot how its operator lets us check: published address ranges,
 * which decide alone (outside them is an impostor, with no DNS lookup), or
 * documented DNS domains (see Dns_Verifier). A bot without either, or an
 * address we could not read, is unverified.
 */
final class Verification {
	public const VERIFIED   = 'verified';
	public const IMPOSTOR   = 'impostor';
	public const UNVERIFIED = 'unverified';
	public const VERDICTS   = array( self::VERIFIED, self::IMPOSTOR, self::UNVERIFIED );

	public function __construct( private Crawler_Ranges $ranges, private Dns_Verifier $dns ) {}

	/**
	 * @param array|null  $method  the catalogue entry's "verify": array('ranges' => set) or array('dns' => domains)
	 * @param string|null $address the client's address, in memory only
	 */
	public function verdict( ?array $method, ?string $address ): string {
		if ( null === $address || null === Address_Ranges::pack( $address ) || null === $method ) {
			return self::UNVERIFIED;
		}
		if ( isset( $method['ranges'] ) ) {
			$ranges = $this->ranges->ranges( (string) $method['ranges'] );
			if ( null === $ranges || $ranges->is_empty() ) {
				return self::UNVERIFIED;
			}
			return $ranges->contains( $address ) ? self::VERIFIED : self::IMPOSTOR;
		}
		if ( isset( $method['dns'] ) && is_array( $method['dns'] ) ) {
			return $this->dns->verify( $address, array_map( 'strval', $method['dns'] ) );
		}
		return self::UNVERIFIED;
	}

	/** Whether a verdict for this bot needs DNS, so the caller can wait until the answer is sent. */
	public static function needs_dns( ?array $method ): bool {
		return is_array( $method ) && ! isset( $method['ranges'] ) && ! empty( $method['dns'] );
	}
}
