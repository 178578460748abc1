<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * A transaction that can only take effect on the connection that began it.
 *
 * When a statement meets "server has gone away", $wpdb reconnects and sends
 * the same statement again on the new connection, which autocommits: the
 * statements before it die with the old transaction, it and the ones after
 * it commit alone. Every write of a pinned transaction carries guard(), a
 * condition that holds only on the first connection, so a statement replayed
 * elsewhere changes nothing; commit() then tells whether the first connection
 * was still the one that committed. Whatever fails between two statements,
 * the transaction is whole or absent.
 */
final class Pinned_Transaction {
	private int $connection = 0;

	public function begin(): bool {
		global $wpdb;
		$this->connection = (int) $wpdb->get_var( 'SELECT CONNECTION_ID()' );
		return $this->connection > 0 && false !== $wpdb->query( 'START TRANSACTION' );
	}

	/** A condition to add to every statement's WHERE, after " AND ". */
	public function guard(): string {
		return sprintf( 'CONNECTION_ID() = %d', $this->connection );
	}

	/** True only when the transaction committed on the connection that began it. */
	public function commit(): bool {
		global $wpdb;
		if ( false === $wpdb->query( 'COMMIT' ) ) {
			return false;
		}
		// A COMMIT replayed on a new connection commits nothing: the server rolled
		// the old connection's transaction back when it dropped.
		return (int) $wpdb->get_var( 'SELECT CONNECTION_ID()' ) === $this->connection;
	}

	public function rollback(): void {
		$GLOBALS['wpdb']->query( 'ROLLBACK' );
	}
}
