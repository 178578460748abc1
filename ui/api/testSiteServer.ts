// A real HTTP server on 127.0.0.1 standing in for a monitored site in the
// client's tests. It records every request and answers as the test says.
import { createServer, type IncomingHttpHeaders, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface RecordedRequest {
  method: string;
  /** Path and query exactly as received. */
  url: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface Answer {
  status?: number;
  /** Sent as JSON text (so `null` sends "null"). */
  json?: unknown;
  /** Sent as is when `json` is not given. */
  text?: string;
  headers?: Record<string, string>;
  /** Takes over the response, for answers that stream, stall or never end. */
  raw?: (res: ServerResponse) => void;
}

export type Responder = (request: RecordedRequest) => Answer;

export interface TestSiteServer {
  baseUrl: string;
  requests: RecordedRequest[];
  respond(responder: Responder): void;
  close(): Promise<void>;
}

export async function startTestSiteServer(): Promise<TestSiteServer> {
  const requests: RecordedRequest[] = [];
  let responder: Responder = () => ({ status: 404, text: '' });
  const server = createServer((req, res) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk: string) => (body += chunk));
    req.on('end', () => {
      const recorded = { method: req.method ?? '', url: req.url ?? '', headers: req.headers, body };
      requests.push(recorded);
      const answer = responder(recorded);
      if (answer.raw) return answer.raw(res);
      const isJson = 'json' in answer;
      res.writeHead(answer.status ?? 200, {
        'Content-Type': isJson ? 'application/json' : 'text/html; charset=utf-8',
        ...answer.headers,
      });
      res.end(isJson ? JSON.stringify(answer.json) : (answer.text ?? ''));
    });
  });
  server.requestTimeout = 5000;
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    requests,
    respond(next) {
      responder = next;
    },
    close() {
      return new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      });
    },
  };
}
