// Typed access to the demo companion server for the view tests.
// @ts-expect-error the server is plain JavaScript without type declarations
import { startDemoServer as startUntyped } from '../../../tools/demo-server/server.mjs';

export interface DemoRequest {
  method: string;
  path: string;
  query: Array<[string, string]>;
  headers: Record<string, string | string[] | undefined>;
  body: string;
}

export interface DemoSite {
  url: string;
  apiKey: string;
  requests: DemoRequest[];
  clearRequests(): void;
  setFailMode(mode: string | null): void;
  clearRobotsRules(): void;
  close(): Promise<void>;
}

export interface DemoSiteOptions {
  /** "yyyy-MM-dd": the day the server takes for today. */
  today?: string;
  delayMs?: number;
  failMode?: string;
}

export function startDemoSite(options: DemoSiteOptions = {}): Promise<DemoSite> {
  return startUntyped({ port: 0, ...options }) as Promise<DemoSite>;
}
