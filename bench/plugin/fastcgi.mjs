// A minimal FastCGI client: one GET to PHP-FPM, timed the way a web server in
// front of it sees it, up to FPM's end of the request. A script that calls
// fastcgi_finish_request() ends the request there and works on afterwards,
// which is what the plugin does before writing a crawler's visit.

import net from 'node:net';
import { performance } from 'node:perf_hooks';

const BEGIN_REQUEST = 1;
const END_REQUEST = 3;
const PARAMS = 4;
const STDIN = 5;
const STDOUT = 6;

function record(type, content = Buffer.alloc(0)) {
  const header = Buffer.alloc(8);
  header.writeUInt8(1, 0); // version
  header.writeUInt8(type, 1);
  header.writeUInt16BE(1, 2); // request id
  header.writeUInt16BE(content.length, 4);
  return Buffer.concat([header, content]);
}

function length(n) {
  if (n < 128) return Buffer.from([n]);
  const b = Buffer.alloc(4);
  b.writeUInt32BE((n | 0x80000000) >>> 0);
  return b;
}

function encodeParams(params) {
  return Buffer.concat(
    Object.entries(params).flatMap(([name, value]) => {
      const n = Buffer.from(name);
      const v = Buffer.from(String(value));
      return [length(n.length), length(v.length), n, v];
    }),
  );
}

/**
 * Sends one request to the FPM socket `socketPath` with the given CGI
 * parameters; resolves with { status, ms, body } at FPM's END_REQUEST.
 */
export function fastcgiRequest(socketPath, params) {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const socket = net.connect(socketPath);
    let pending = Buffer.alloc(0);
    const out = [];
    socket.on('connect', () => {
      const begin = Buffer.from([0, 1, 0, 0, 0, 0, 0, 0]); // responder, close the connection after
      socket.write(Buffer.concat([record(BEGIN_REQUEST, begin), record(PARAMS, encodeParams(params)), record(PARAMS), record(STDIN)]));
    });
    socket.on('data', (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      while (pending.length >= 8) {
        const size = pending.readUInt16BE(4) + pending.readUInt8(6);
        if (pending.length < 8 + size) break;
        const type = pending.readUInt8(1);
        const content = pending.subarray(8, 8 + pending.readUInt16BE(4));
        pending = pending.subarray(8 + size);
        if (type === STDOUT) out.push(content);
        if (type === END_REQUEST) {
          const ms = performance.now() - started;
          socket.destroy();
          const text = Buffer.concat(out).toString('latin1');
          const status = /^Status: (\d{3})/im.exec(text.slice(0, text.indexOf('\r\n\r\n')));
          resolve({ status: status ? Number(status[1]) : 200, ms, body: text });
          return;
        }
      }
    });
    socket.on('error', reject);
    socket.setTimeout(120000, () => socket.destroy(new Error('FastCGI timeout')));
  });
}
