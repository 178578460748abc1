// Bench-only entry of the page. It runs the real page unchanged and only adds
// what the benchmark needs to see from outside: a site to load, and a beacon
// when the dashboard shows that site's figures.
//
// 1. Seeds the persisted record with one active site whose key sits in the
//    record. The page reads such a key as the site's own (and, inside the
//    shell, moves it to the keychain), so the same build works in the shell
//    and in a browser that has no keychain.
// 2. Runs before the real entry: the bench build puts this module's script
//    just before ui/main.tsx's, and the store reads the record when its module
//    is evaluated.
// 3. When the total card shows a number, waits two frames (the figures are on
//    screen, not just in the tree) and posts the page's own timings. The bench
//    answers whether to also time the daily chart's hover response, to time
//    switching between the sidebar's views (after the bench has read the
//    memory), or to send the document's markup (from which the bench makes
//    its script-free floor page).

declare const __CW_BENCH__: { demoUrl: string; apiKey: string; siteId: string; beaconUrl: string };

const bench = __CW_BENCH__;
const STORAGE_KEY = 'crawlwatch-dashboard-storage';
const HOVER_SAMPLES = 10;
const WAIT_LIMIT_MS = 3000;
// The daily chart's lines draw in over 1.5 s; hovering during that would time the animation too.
const SETTLE_MS = 1600;
// Each view opened twice: the first open may load its code, the later one shows what a user gets after.
const VIEW_ROUNDS = 2;

const scriptStart = performance.now();

if (localStorage.getItem(STORAGE_KEY) === null) {
  const site = {
    id: bench.siteId,
    name: 'Bench',
    url: bench.demoUrl,
    apiKey: bench.apiKey,
    type: 'crawlwatch-monitor',
    enabled: true,
  };
  localStorage.setItem(STORAGE_KEY, JSON.stringify({ state: { sites: [site], activeSiteId: site.id }, version: 0 }));
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now())));

interface BenchAnswer {
  hover?: boolean;
  markup?: boolean;
  /** Time views this long after the paint, once the bench has read the memory; absent: don't. */
  viewsAfterMs?: number;
}

async function post(kind: string, body: Record<string, unknown>): Promise<BenchAnswer> {
  const response = await fetch(`${bench.beaconUrl}/${kind}`, {
    method: 'POST',
    // text/plain keeps the request simple: no pre-flight from the shell's own origin.
    headers: { 'Content-Type': 'text/plain' },
    body: JSON.stringify(body),
  });
  return response.json();
}

/**
 * Resolves with the time at which `check` first holds, checked after every
 * change under `root`; rejects after WAIT_LIMIT_MS.
 */
function whenTrue(root: Node, check: () => boolean): Promise<number> {
  return new Promise((resolve, reject) => {
    if (check()) {
      resolve(performance.now());
      return;
    }
    const observer = new MutationObserver(() => {
      if (!check()) return;
      const at = performance.now();
      observer.disconnect();
      clearTimeout(timer);
      resolve(at);
    });
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error('timed out'));
    }, WAIT_LIMIT_MS);
    observer.observe(root, { subtree: true, childList: true, characterData: true, attributes: true });
  });
}

function moveTo(wrapper: Element, x: number, y: number): void {
  const target = document.elementFromPoint(x, y) ?? wrapper;
  const init = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, view: window };
  target.dispatchEvent(new PointerEvent('pointermove', { ...init, pointerType: 'mouse', isPrimary: true }));
  target.dispatchEvent(new MouseEvent('mousemove', init));
}

/** Time from a pointer move over the daily chart to its tooltip naming another day, per move. */
async function timeHover(): Promise<{ samples: number[] } | { error: string }> {
  const wrapper = document.querySelector('.chart-card .chart');
  if (!wrapper) return { error: 'no daily chart' };
  const box = wrapper.getBoundingClientRect();
  const y = box.top + box.height / 2;
  const xs = [box.left + box.width / 2, box.left + box.width * 0.3];
  const label = () => wrapper.querySelector('.chart-tooltip-label')?.textContent ?? '';
  try {
    moveTo(wrapper, xs[0], y);
    await whenTrue(wrapper, () => label() !== '');
    const samples: number[] = [];
    for (let i = 1; i <= HOVER_SAMPLES; i++) {
      await nextFrame();
      await nextFrame();
      const before = label();
      const start = performance.now();
      moveTo(wrapper, xs[i % 2], y);
      const changed = await whenTrue(wrapper, () => label() !== '' && label() !== before);
      samples.push(changed - start);
    }
    return { samples };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}

/**
 * Presses each sidebar entry in turn, twice round, and times each press to
 * the opened view's heading being in the document and one frame drawn. The
 * heading is waited for as a new h1 element, so a view whose code loads on
 * first use is timed up to its own heading, not a placeholder's.
 */
async function timeViews(): Promise<{ views: Record<string, { first: number[]; later: number[] }> } | { error: string }> {
  const entries = () => [...document.querySelectorAll<HTMLButtonElement>('.sidebar-nav .nav-item')];
  const labels = entries().map((entry) => entry.getAttribute('aria-label') ?? '');
  if (labels.length === 0) return { error: 'no sidebar entries' };
  // The dashboard is open already: go round from the entry after it and end on it.
  const start = labels.findIndex((label, i) => entries()[i].getAttribute('aria-current') === 'page');
  const order = [...labels.slice(start + 1), ...labels.slice(0, start + 1)];
  const views: Record<string, { first: number[]; later: number[] }> = {};
  const seen = new Set<string>([labels[start]]);
  try {
    for (let round = 0; round < VIEW_ROUNDS; round++) {
      for (const label of order) {
        const entry = entries().find((e) => e.getAttribute('aria-label') === label);
        if (!entry) return { error: `no sidebar entry ${label}` };
        await nextFrame();
        const before = document.querySelector('main h1');
        const pressed = performance.now();
        entry.click();
        await whenTrue(document.body, () => {
          const heading = document.querySelector('main h1');
          return heading !== null && heading !== before && heading.isConnected;
        });
        const drawn = await nextFrame();
        views[label] ??= { first: [], later: [] };
        (seen.has(label) ? views[label].later : views[label].first).push(drawn - pressed);
        seen.add(label);
      }
    }
    return { views };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}

async function reportPaint(shownAt: number): Promise<void> {
  const paintAt = await nextFrame().then(nextFrame);
  // The /stats answer's end is taken by the bench where it leaves the demo
  // server: the page reads it in a worker, out of this timeline.
  const answer = await post('paint', { scriptStart, shownAt, paintAt });
  if (answer.markup) await post('markup', { html: document.documentElement.outerHTML });
  if (answer.hover) {
    await sleep(SETTLE_MS);
    await post('hover', await timeHover());
  }
  if (answer.viewsAfterMs !== undefined) {
    await sleep(Math.max(0, paintAt + answer.viewsAfterMs - performance.now()));
    await post('views', await timeViews());
  }
}

const total = () => /\d/.test(document.querySelector('.stat-total .stat-value')?.textContent ?? '');
const observer = new MutationObserver(() => {
  if (!total()) return;
  const shownAt = performance.now();
  observer.disconnect();
  void reportPaint(shownAt);
});
observer.observe(document, { subtree: true, childList: true, characterData: true });
