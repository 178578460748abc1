// Writes the plugin's crawler catalogue (plugin/crawlwatch-monitor/data/crawlers.php)
// from our own table (bots.mjs) and two public lists, as data:
//   - crawler-user-agents (npm, MIT): patterns with real example strings;
//   - ai.robots.txt's robots.json (MIT, copied to data/ai-robots.json with its
//     licence): the AI tokens owners put in robots.txt.
// Our table names a bot when both know it; a public pattern whose examples we
// already name adds nothing; every other public pattern becomes its own entry.
//
//   node generate.mjs           writes the data file
//   node generate.mjs --check   exits 1 when the committed file is not what it would write
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { bots } from './bots.mjs';
import { keysOf, wholeWord, isCovered } from './patterns.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
export const OUTPUT = join(here, '../../plugin/crawlwatch-monitor/data/crawlers.php');
const AI_ROBOTS = join(here, 'data/ai-robots.json');

export const CATEGORIES = ['seo', 'geo_ai', 'social', 'other'];
export const PURPOSES = ['search', 'ai_training', 'ai_search', 'ai_assistant', 'seo_tool', 'preview', 'monitor', 'feed', 'library', 'scanner', 'archiver', 'other'];

// crawler-user-agents' tags, strongest first, as our category and purpose.
const TAGS = [
	['ai-crawler', 'geo_ai', 'ai_training'],
	['social-preview', 'social', 'preview'],
	['search-engine', 'seo', 'search'],
	['seo', 'seo', 'seo_tool'],
	['feed-reader', 'other', 'feed'],
	['monitoring', 'other', 'monitor'],
	['scanner', 'other', 'scanner'],
	['archiver', 'other', 'archiver'],
	['http-library', 'other', 'library'],
	['browser-automation', 'other', 'library'],
];

// robots.json's "function" text, as our purpose for an AI token our table lacks.
function aiPurpose(text) {
	const t = text.toLowerCase();
	if (/assistant|agent|on behalf|user-initiated|user prompts|user queries|coding/.test(t)) return 'ai_assistant';
	if (/search/.test(t)) return 'ai_search';
	return 'ai_training';
}

function aiOperator(text) {
	const link = /^\[([^\]]+)\]/.exec(text);
	if (link) return link[1];
	if (/^(unclear|unknown|https?:)/i.test(text)) return '';
	return text.split(/,| that | to | which /)[0].replace(/^the /i, '').slice(0, 40).trim();
}

function fail(message) {
	throw new Error(message);
}

export function build() {
	const entries = new Map(); // lower-case name → entry
	const add = (entry) => {
		const key = entry.name.toLowerCase();
		if (entries.has(key)) fail(`${entry.name} appears twice`);
		entries.set(key, entry);
		return entry;
	};

	for (const [name, operator, category, purpose, options = {}] of bots) {
		CATEGORIES.includes(category) || fail(`${name}: category ${category}`);
		PURPOSES.includes(purpose) || fail(`${name}: purpose ${purpose}`);
		const ua = options.control ? [] : (options.ua ?? [name]);
		add({
			name,
			operator,
			category,
			purpose,
			tokens: options.tokens ?? [name],
			verify: options.verify ?? null,
			fragments: ua.map((form) => ({ source: wholeWord(form) ?? form, caseless: true })),
			from: 'ours',
		});
	}

	// Every AI token owners put in robots.txt has an entry, ours or made here.
	const aiRobots = JSON.parse(readFileSync(AI_ROBOTS, 'utf8'));
	const known = new Set([...entries.values()].flatMap((e) => e.tokens.map((t) => t.toLowerCase())));
	for (const [token, about] of Object.entries(aiRobots)) {
		const plain = token.replace(/[/ ]\d[\d.]*$/, '').toLowerCase();
		if (known.has(token.toLowerCase()) || known.has(plain)) continue;
		known.add(plain);
		add({
			name: token,
			operator: aiOperator(about.operator ?? ''),
			category: 'geo_ai',
			purpose: aiPurpose(about.function ?? ''),
			tokens: [token],
			verify: null,
			fragments: [{ source: wholeWord(token), caseless: true }],
			from: 'ai-robots',
		});
	}

	const ours = [...entries.values()].flatMap((e) => e.fragments.map((f) => new RegExp(f.source, 'i')));
	const list = JSON.parse(readFileSync(join(here, 'node_modules/crawler-user-agents/crawler-user-agents.json'), 'utf8'));
	for (const item of list) {
		const instances = item.instances ?? [];
		if (instances.length > 0 && instances.every((ua) => isCovered(ua, ours))) continue;
		const pattern = new RegExp(item.pattern);
		const tags = item.tags ?? [];
		const [, category, purpose] = TAGS.find(([tag]) => tags.includes(tag)) ?? [null, 'other', 'other'];
		const name = nameOf(item.pattern, instances.map((ua) => wordAround(ua, pattern.exec(ua))).find(Boolean));
		const existing = entries.get(name.toLowerCase());
		const fragment = { source: item.pattern, caseless: false, instances };
		if (existing) {
			existing.fragments.push(fragment);
			continue;
		}
		add({ name, operator: '', category, purpose, tokens: [], verify: null, fragments: [fragment], from: 'crawler-user-agents' });
	}
	return [...entries.values()];
}

// The whole product token a match falls in: "exabot" found in "Alexabot/1.0"
// names Alexabot.
function wordAround(ua, match) {
	if (!match) return null;
	let start = match.index;
	let end = match.index + match[0].length;
	while (start > 0 && /[A-Za-z0-9_.-]/.test(ua[start - 1])) start--;
	while (end < ua.length && /[A-Za-z0-9_-]/.test(ua[end])) end++;
	return ua.slice(start, end);
}

// The name a public pattern's bot is shown under: the text it matched in its
// first example (as the bot spells itself), else the pattern's letters.
function nameOf(pattern, matched) {
	const clean = (text) => text.replace(/[\s/;:(,]+$/, '').replace(/^[\s;(]+/, '');
	if (matched && matched.length <= 40 && /^[A-Za-z0-9][A-Za-z0-9 ._!'-]*$/.test(clean(matched))) return clean(matched);
	const letters = pattern
		.replace(/\[(\w)\w\]/g, '$1')
		.replace(/\((?:\?:)?([^|)]*)\|[^)]*\)/g, '$1')
		.replace(/\\(.)/g, '$1')
		.replace(/\[\\s\\S\]\*|[\^$()?*+[\]]/g, ' ');
	return clean(letters.replace(/\s+/g, ' ').trim()).slice(0, 40) || pattern.slice(0, 40);
}

// The data file: the bots by name, and the patterns with the index that lets
// the plugin try only the few patterns whose first letters a word of the
// User-Agent starts with.
export function render(entries) {
	const botsOut = {};
	const patterns = [];
	const index = {};
	const always = [];
	for (const entry of entries) {
		const bot = { operator: entry.operator, category: entry.category, purpose: entry.purpose, tokens: entry.tokens };
		if (entry.verify) bot.verify = entry.verify;
		botsOut[entry.name] = bot;
		for (const fragment of entry.fragments) {
			const id = patterns.length;
			patterns.push([`~${fragment.source.replace(/~/g, '\\~')}~${fragment.caseless ? 'i' : ''}`, entry.name]);
			const keys = keysOf(fragment.source, fragment.instances ?? [], fragment.caseless);
			if (keys === null) {
				always.push(id);
				continue;
			}
			for (const key of keys) (index[key] ??= []).push(id);
		}
	}
	const sortedIndex = Object.fromEntries(Object.keys(index).sort().map((k) => [k, index[k]]));
	const lengths = [...new Set(Object.keys(index).map((k) => k.length))].sort();
	const body = { bots: botsOut, patterns, index: sortedIndex, always, key_lengths: lengths };
	const version = createHash('sha256').update(JSON.stringify(body)).digest('hex').slice(0, 16);
	const versions = require('./package.json').dependencies;
	return `<?php
/**
 * The crawler catalogue, written by tools/catalogue/generate.mjs: do not edit,
 * change tools/catalogue/bots.mjs and run \`node tools/catalogue/generate.mjs\`.
 *
 * Made from our own table and, as data, from:
 * - crawler-user-agents ${versions['crawler-user-agents']} (MIT licence, Copyright (c) 2017 Martin Monperrus),
 *   its patterns and example strings;
 * - ai.robots.txt's robots.json (MIT licence, Copyright (c) 2024 ai.robots.txt),
 *   the tokens of AI crawlers and agents.
 *
 * bots: name => operator, category, purpose, robots.txt tokens, and how a visit
 * can be verified. patterns: [PCRE, bot name]. index: the first letters (lower
 * case) of a word of the User-Agent => the patterns worth trying; always: the
 * patterns tried on every User-Agent. version changes with any of them.
 */
defined( 'ABSPATH' ) || exit;

return ${php({ version, ...body }, 0)};
`;
}

function php(value, depth) {
	const pad = '\t'.repeat(depth + 1);
	const end = '\t'.repeat(depth);
	if (value === null) return 'null';
	if (typeof value === 'number') return String(value);
	if (typeof value === 'string') return `'${value.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;
	if (Array.isArray(value)) {
		if (value.every((v) => typeof v !== 'object')) return `array( ${value.map((v) => php(v, depth)).join(', ')}${value.length ? ' ' : ''})`.replace('array(  )', 'array()');
		return `array(\n${value.map((v) => pad + php(v, depth + 1) + ',\n').join('')}${end})`;
	}
	const keys = Object.keys(value);
	if (keys.length === 0) return 'array()';
	return `array(\n${keys.map((k) => `${pad}${php(k, 0)} => ${php(value[k], depth + 1)},\n`).join('')}${end})`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
	const entries = build();
	const text = render(entries);
	if (process.argv.includes('--check')) {
		const current = existsSync(OUTPUT) ? readFileSync(OUTPUT, 'utf8') : '';
		if (current !== text) {
			console.error('plugin/crawlwatch-monitor/data/crawlers.php is not what tools/catalogue/generate.mjs writes: run it and commit the result.');
			process.exit(1);
		}
		console.log('crawlers.php is up to date');
	} else {
		writeFileSync(OUTPUT, text);
		const count = (from) => entries.filter((e) => e.from === from).length;
		console.log(`${entries.length} bots (${count('ours')} ours, ${count('ai-robots')} from robots.json, ${count('crawler-user-agents')} from crawler-user-agents)`);
	}
}
