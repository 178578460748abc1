<?php
/**
 * Runs the plugin's catalogue on the samples that measure.mjs wrote
 * (argv[1], JSON {crawlers, people}) and prints its figures as JSON, timing
 * the indexed loop the plugin uses against one combined expression of every
 * pattern.
 */
PHP_SAPI === 'cli' || exit( 1 );
define( 'ABSPATH', __DIR__ );
$plugin = dirname( __DIR__, 2 ) . '/plugin/crawlwatch-monitor';
require $plugin . '/includes/class-catalogue.php';
$data      = require $plugin . '/data/crawlers.php';
$catalogue = new CrawlwatchMonitor\Catalogue( $data );
$samples   = json_decode( file_get_contents( $argv[1] ), true );

$found   = 0;
$generic = array();
$missed  = array();
foreach ( $samples['crawlers'] as $agent ) {
	$bot = $catalogue->match( $agent );
	if ( null === $bot ) {
		$missed[] = $agent;
		continue;
	}
	++$found;
	if ( null === $catalogue->bot( $bot['name'] ) ) {
		$generic[] = $bot['name'] . ' <= ' . $agent;
	}
}
$false = array();
foreach ( $samples['people'] as $agent ) {
	$bot = $catalogue->match( $agent );
	if ( null !== $bot ) {
		$false[] = $bot['name'] . ' <= ' . $agent;
	}
}

// Microseconds per User-Agent over every sample, best of three rounds.
$time = static function ( callable $match ) use ( $samples ): float {
	$all  = array_merge( $samples['crawlers'], $samples['people'] );
	$best = INF;
	for ( $round = 0; $round < 3; $round++ ) {
		$start = hrtime( true );
		foreach ( $all as $agent ) {
			$match( $agent );
		}
		$best = min( $best, ( hrtime( true ) - $start ) / 1e3 / count( $all ) );
	}
	return $best;
};
$loop = $time( array( $catalogue, 'match' ) );

$alternatives = array();
foreach ( $data['patterns'] as $id => $pattern ) {
	// "~…~i" → "(?i:…)" so that each keeps its own case rule inside one expression.
	$flags          = substr( $pattern[0], strrpos( $pattern[0], '~' ) + 1 );
	$alternatives[] = '(?' . ( $flags ? 'i' : '-i' ) . ':' . substr( $pattern[0], 1, strrpos( $pattern[0], '~' ) - 1 ) . ')(*MARK:' . $id . ')';
}
// PCRE refuses one expression of every pattern ("regular expression is too
// large"): split the alternatives into as few expressions as compile.
$parts = 1;
do {
	$expressions = array();
	foreach ( array_chunk( $alternatives, (int) ceil( count( $alternatives ) / $parts ) ) as $chunk ) {
		$expressions[] = '~' . implode( '|', $chunk ) . '~';
	}
	$compiles = array_reduce( $expressions, static fn( $ok, $e ) => $ok && false !== @preg_match( $e, '' ), true );
	$parts   *= $compiles ? 1 : 2;
} while ( ! $compiles );
$combined = $time(
	static function ( $agent ) use ( $expressions ) {
		foreach ( $expressions as $expression ) {
			if ( preg_match( $expression, substr( $agent, 0, 512 ) ) ) {
				return;
			}
		}
	}
);

echo json_encode(
	array(
		'crawlers'        => count( $samples['crawlers'] ),
		'recognised'      => $found,
		'generic'         => count( $generic ),
		'people'          => count( $samples['people'] ),
		'false_positives' => count( $false ),
		'us_per_agent'    => round( $loop, 2 ),
		'us_per_agent_combined' => round( $combined, 2 ),
		'combined_expressions'  => count( $expressions ),
		'patterns'        => count( $data['patterns'] ),
		'bots'            => $catalogue->size(),
		'examples'        => array(
			'missed'          => array_slice( $missed, 0, 200 ),
			'generic'         => array_slice( $generic, 0, 200 ),
			'false_positives' => $false,
		),
	),
	JSON_PRETTY_PRINT | JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE
), "\n";
