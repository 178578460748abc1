<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * What AI assistants gave back over a range: the people they sent, by
 * source, day and landing page, and for each AI operator the pages its
 * crawlers took against the people its assistants sent.
 */
final class Referral_Report {
	private const TOP_PAGES = 10;

	public function __construct(
		private Reports $reports,
		private Referral_Store $store,
		private Catalogue $catalogue
	) {}

	/** @return array|\WP_Error */
	public function report( string $start, string $end ) {
		$sums = $this->store->sums( $start, $end, self::TOP_PAGES );
		if ( null === $sums ) {
			return ( new Read_Error( 'referrals' ) )->to_wp_error();
		}
		$crawls = $this->reports->crawls_by_bot( $start, $end );
		if ( is_wp_error( $crawls ) ) {
			return $crawls;
		}
		return array(
			'start_date'  => $start,
			'end_date'    => $end,
			'total'       => array_sum( array_column( $sums['by_source'], 'count' ) ),
			'by_source'   => $sums['by_source'],
			'by_day'      => $sums['by_day'],
			'top_pages'   => $sums['top_pages'],
			'by_operator' => $this->by_operator( $crawls, $sums['by_source'] ),
		);
	}

	/**
	 * Every operator that sent people or whose AI crawlers came: its
	 * crawlers' visits (all of them: a search crawler's pages feed its
	 * assistant's answers too), the people sent, and the pages per person,
	 * null when nobody was sent. HTTP libraries and headless browsers are
	 * run by anyone, not by their author: they count for no operator.
	 *
	 * @param array<string, int> $crawls    visits per crawler name
	 * @param array[]            $by_source people sent per source and operator
	 */
	private function by_operator( array $crawls, array $by_source ): array {
		$operators = array();
		$add       = static function ( string $operator, string $what, int $count ) use ( &$operators ): void {
			$operators[ $operator ] ??= array( 'crawls' => 0, 'referrals' => 0, 'ai' => false );
			$operators[ $operator ][ $what ] += $count;
		};
		foreach ( $crawls as $name => $count ) {
			$bot = $this->catalogue->bot( (string) $name );
			if ( null === $bot || '' === $bot['operator'] || 'library' === $bot['purpose'] ) {
				continue;
			}
			$add( $bot['operator'], 'crawls', $count );
			if ( 'geo_ai' === $bot['category'] && $count > 0 ) {
				$operators[ $bot['operator'] ]['ai'] = true;
			}
		}
		foreach ( $by_source as $row ) {
			$add( $row['operator'], 'referrals', $row['count'] );
		}
		$list = array();
		foreach ( $operators as $operator => $sums ) {
			if ( $sums['referrals'] > 0 || $sums['ai'] ) {
				$list[] = array(
					'operator'           => (string) $operator,
					'crawls'             => $sums['crawls'],
					'referrals'          => $sums['referrals'],
					'pages_per_referral' => $sums['referrals'] > 0 ? round( $sums['crawls'] / $sums['referrals'], 1 ) : null,
				);
			}
		}
		usort( $list, static fn( $a, $b ) => $b['referrals'] <=> $a['referrals'] ?: $b['crawls'] <=> $a['crawls'] ?: strcmp( $a['operator'], $b['operator'] ) );
		return $list;
	}
}
