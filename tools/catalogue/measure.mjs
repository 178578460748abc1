// Measures the plugin's catalogue as a new user would, against lists nobody
// here wrote: recall on crawler-user-agents' examples (and how many land
// under a name the catalogue does not hold), false positives on real
// browsers, and microseconds per User-Agent, for the indexed loop the plugin
// uses and for one combined expression.
//   node measure.mjs            prints the figures
//   node measure.mjs --examples also prints what was missed or misread
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { browserSamples, crawlerSamples } from './samples.mjs';

const here = dirname(fileURLToPath(import.meta.url));

export const TARGETS = { recall: 0.95, generic: 0.05, falsePositives: 0, usPerAgent: 30 };

export function measure() {
	const folder = mkdtempSync(join(tmpdir(), 'cw-catalogue-'));
	try {
		const file = join(folder, 'samples.json');
		writeFileSync(file, JSON.stringify({ crawlers: crawlerSamples(), people: browserSamples() }));
		const figures = JSON.parse(execFileSync('php', ['-d', 'pcre.jit=1', join(here, 'measure.php'), file], { encoding: 'utf8', maxBuffer: 64 << 20 }));
		figures.recall = figures.recognised / figures.crawlers;
		figures.generic_share = figures.generic / figures.crawlers;
		return figures;
	} finally {
		rmSync(folder, { recursive: true, force: true });
	}
}

export function summary(f) {
	const pct = (x) => (100 * x).toFixed(1) + ' %';
	return [
		`crawler-user-agents examples: ${f.crawlers}, recognised ${f.recognised} (${pct(f.recall)}), under a name the catalogue does not hold ${f.generic} (${pct(f.generic_share)})`,
		`real browsers: ${f.people}, counted as crawlers ${f.false_positives}`,
		`per User-Agent: ${f.us_per_agent} µs with the index (the plugin's way), ${f.us_per_agent_combined} µs with combined expressions (${f.combined_expressions}: PCRE refuses one expression this large)`,
		`catalogue: ${f.bots} bots, ${f.patterns} patterns`,
	].join('\n');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
	const figures = measure();
	console.log(summary(figures));
	if (process.argv.includes('--examples')) console.log(JSON.stringify(figures.examples, null, 1));
}
