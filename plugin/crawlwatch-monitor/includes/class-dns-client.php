<?php
namespace CrawlwatchMonitor;

defined( 'ABSPATH' ) || exit;

/**
 * A small DNS client over UDP with a hard time limit: PHP's own lookups
 * (gethostbyaddr, dns_get_record) wait as long as the system resolver likes,
 * several seconds per server, which a check run after every crawler request
 * cannot afford. It asks the servers of /etc/resolv.conf, one question at a
 * time, and gives up at the deadline.
 */
final class Dns_Client implements Resolver {
	public const TYPE_A    = 1;
	public const TYPE_PTR  = 12;
	public const TYPE_AAAA = 28;

	/** @var string[] */
	private array $servers;

	/**
	 * @param string[]|null $servers name server addresses; null reads /etc/resolv.conf
	 * @param float         $time_limit seconds one lookup may take in all
	 * @param int           $port       the servers' port (53; tests use another)
	 */
	public function __construct( ?array $servers = null, private float $time_limit = 1.5, private int $port = 53 ) {
		$this->servers = $servers ?? self::system_servers();
	}

	public function reverse( string $address ): ?string {
		$name = self::reverse_name( $address );
		if ( null === $name ) {
			return null;
		}
		$names = $this->ask( $name, self::TYPE_PTR );
		return null === $names ? null : (string) ( $names[0] ?? '' );
	}

	public function forward( string $host ): ?array {
		$v4 = $this->ask( $host, self::TYPE_A );
		$v6 = $this->ask( $host, self::TYPE_AAAA );
		if ( null === $v4 && null === $v6 ) {
			return null;
		}
		return array_merge( $v4 ?? array(), $v6 ?? array() );
	}

	/** "1.2.3.4" → "4.3.2.1.in-addr.arpa", IPv6 by nibbles under ip6.arpa; null for a non-address. */
	public static function reverse_name( string $address ): ?string {
		$packed = Address_Ranges::pack( $address );
		if ( null === $packed ) {
			return null;
		}
		if ( 4 === strlen( $packed ) ) {
			return implode( '.', array_reverse( array_map( 'ord', str_split( $packed ) ) ) ) . '.in-addr.arpa';
		}
		return implode( '.', array_reverse( str_split( bin2hex( $packed ) ) ) ) . '.ip6.arpa';
	}

	/** @return string[]|null */
	private function ask( string $name, int $type ): ?array {
		$deadline = microtime( true ) + $this->time_limit;
		foreach ( $this->servers as $server ) {
			$left = $deadline - microtime( true );
			if ( $left <= 0 ) {
				return null;
			}
			$id     = random_int( 0, 0xffff );
			$target = str_contains( $server, ':' ) ? '[' . $server . ']' : $server;
			$socket = @stream_socket_client( 'udp://' . $target . ':' . $this->port, $errno, $errstr, $left );
			if ( false === $socket ) {
				continue;
			}
			stream_set_timeout( $socket, (int) $left, (int) ( fmod( $left, 1 ) * 1e6 ) );
			fwrite( $socket, self::query_packet( $id, $name, $type ) );
			// Answers to earlier questions or from elsewhere are read past until the deadline.
			while ( microtime( true ) < $deadline ) {
				$packet = fread( $socket, 4096 );
				if ( false === $packet || '' === $packet ) {
					break;
				}
				$found = self::parse_response( $packet, $id, $type );
				if ( false !== $found ) {
					fclose( $socket );
					return $found;
				}
			}
			fclose( $socket );
		}
		return null;
	}

	public static function query_packet( int $id, string $name, int $type ): string {
		$question = '';
		foreach ( explode( '.', rtrim( $name, '.' ) ) as $label ) {
			$question .= chr( strlen( $label ) ) . $label;
		}
		return pack( 'nnnnnn', $id, 0x0100, 1, 0, 0, 0 ) . $question . "\0" . pack( 'nn', $type, 1 );
	}

	/**
	 * The records of $type in an answer: host names for PTR, addresses for A
	 * and AAAA; [] for "no such name" or no record; null for a server failure;
	 * false when the packet is not the answer to our question (wrong id,
	 * malformed), so the caller keeps waiting.
	 *
	 * @return string[]|null|false
	 */
	public static function parse_response( string $packet, int $id, int $type ): array|null|false {
		if ( strlen( $packet ) < 12 ) {
			return false;
		}
		$header = unpack( 'nid/nflags/nqd/nan', $packet );
		if ( $header['id'] !== $id || 0 === ( $header['flags'] & 0x8000 ) ) {
			return false;
		}
		$rcode = $header['flags'] & 0x000f;
		if ( 3 === $rcode ) {
			return array();
		}
		if ( 0 !== $rcode ) {
			return null;
		}
		$offset = 12;
		for ( $i = 0; $i < $header['qd']; $i++ ) {
			if ( null === self::read_name( $packet, $offset ) ) {
				return false;
			}
			$offset += 4;
		}
		$found = array();
		for ( $i = 0; $i < $header['an']; $i++ ) {
			if ( null === self::read_name( $packet, $offset ) || $offset + 10 > strlen( $packet ) ) {
				return false;
			}
			$record  = unpack( 'ntype/nclass/Nttl/nlength', $packet, $offset );
			$offset += 10;
			$data    = $offset;
			$offset += $record['length'];
			if ( $offset > strlen( $packet ) ) {
				return false;
			}
			if ( $record['type'] !== $type ) {
				continue;
			}
			if ( self::TYPE_PTR === $type ) {
				$host = self::read_name( $packet, $data );
				if ( null === $host ) {
					return false;
				}
				$found[] = strtolower( $host );
			} elseif ( ( self::TYPE_A === $type && 4 === $record['length'] ) || ( self::TYPE_AAAA === $type && 16 === $record['length'] ) ) {
				$found[] = (string) inet_ntop( substr( $packet, $data, $record['length'] ) );
			}
		}
		return $found;
	}

	/** Reads a (possibly compressed) name at $offset and moves $offset past it; null when malformed. */
	private static function read_name( string $packet, int &$offset ): ?string {
		$labels = array();
		$at     = $offset;
		$jumped = false;
		for ( $hops = 0; $hops < 64; $hops++ ) {
			if ( $at >= strlen( $packet ) ) {
				return null;
			}
			$length = ord( $packet[ $at ] );
			if ( 0 === $length ) {
				if ( ! $jumped ) {
					$offset = $at + 1;
				}
				return implode( '.', $labels );
			}
			if ( 0xc0 === ( $length & 0xc0 ) ) {
				if ( $at + 1 >= strlen( $packet ) ) {
					return null;
				}
				if ( ! $jumped ) {
					$offset = $at + 2;
				}
				$jumped = true;
				$at     = ( ( $length & 0x3f ) << 8 ) | ord( $packet[ $at + 1 ] );
				continue;
			}
			if ( $at + 1 + $length > strlen( $packet ) ) {
				return null;
			}
			$labels[] = substr( $packet, $at + 1, $length );
			$at      += 1 + $length;
		}
		return null;
	}

	/** @return string[] */
	private static function system_servers(): array {
		$servers = array();
		$text    = is_readable( '/etc/resolv.conf' ) ? (string) file_get_contents( '/etc/resolv.conf' ) : '';
		if ( preg_match_all( '/^\s*nameserver\s+(\S+)/m', $text, $found ) ) {
			foreach ( $found[1] as $server ) {
				$server = preg_replace( '/%.*$/', '', $server );
				if ( null !== Address_Ranges::pack( $server ) ) {
					$servers[] = $server;
				}
			}
		}
		return array_slice( $servers ?: array( '127.0.0.1' ), 0, 3 );
	}
}
