<?php
/**
 * Compiles the .po translations into the .mo files WordPress loads, with
 * WordPress's own PO/MO classes (no gettext tools needed):
 *   php tests/build-mo.php [WORDPRESS_DIR]   (default /usr/share/wordpress)
 */
PHP_SAPI === 'cli' || exit( 1 );
$wordpress = rtrim( $argv[1] ?? '/usr/share/wordpress', '/' );
require $wordpress . '/wp-includes/pomo/po.php';
require_once $wordpress . '/wp-includes/pomo/mo.php';
foreach ( glob( dirname( __DIR__ ) . '/languages/*.po' ) as $po_file ) {
	$po = new PO();
	if ( ! $po->import_from_file( $po_file ) ) {
		fwrite( STDERR, "Cannot read $po_file\n" );
		exit( 1 );
	}
	$mo = new MO();
	$mo->set_headers( $po->headers );
	foreach ( $po->entries as $entry ) {
		$mo->add_entry( $entry );
	}
	$mo_file = substr( $po_file, 0, -3 ) . '.mo';
	if ( ! $mo->export_to_file( $mo_file ) ) {
		fwrite( STDERR, "Cannot write $mo_file\n" );
		exit( 1 );
	}
	echo basename( $mo_file ), ': ', count( $mo->entries ), " strings\n";
}
