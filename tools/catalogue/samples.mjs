// The User-Agents the measurement runs on, all from pinned packages or our
// own file: crawler-user-agents' examples (crawlers), and real browsers from
// user-agents (four daily snapshots, BSD-2-Clause), top-user-agents (MIT)
// and data/in-app-browsers.txt.
import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const read = (path) => readFileSync(join(here, path));
const json = (path) => JSON.parse(read(path));

export function crawlerSamples() {
	return json('node_modules/crawler-user-agents/crawler-user-agents.json').flatMap((e) => e.instances ?? []);
}

// The browser snapshots were taken from real traffic and hold a few robots;
// these are not people.
const ROBOTS_IN_BROWSER_LISTS = [
	/ splash Version\//, // Splash, a rendering service for scrapers
	/Foregenix\)/, // a security scanner's browser
	/^SiteScoreBot /,
];

export function browserSamples() {
	const people = new Set();
	const add = (list) => list.forEach((ua) => people.add(ua));
	add(json('node_modules/user-agents/dist/user-agents.json').map((u) => u.userAgent));
	for (const year of ['2023', '2024', '2025']) {
		add(JSON.parse(gunzipSync(read(`node_modules/user-agents-${year}/src/user-agents.json.gz`))).map((u) => u.userAgent));
	}
	for (const file of ['index', 'desktop', 'mobile']) add(json(`node_modules/top-user-agents/src/${file}.json`));
	add(read('data/in-app-browsers.txt').toString().split('\n').filter((line) => line && !line.startsWith('#')));
	return [...people].filter((ua) => !ROBOTS_IN_BROWSER_LISTS.some((re) => re.test(ua)));
}
