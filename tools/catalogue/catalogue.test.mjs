// The catalogue the plugin ships is what the generator makes from the pinned
// lists, and it meets its measured targets on lists nobody here wrote.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { build, render, OUTPUT } from './generate.mjs';
import { measure, summary, TARGETS } from './measure.mjs';

test('the committed data file is what the generator writes', () => {
	assert.ok(readFileSync(OUTPUT, 'utf8') === render(build()), 'run node tools/catalogue/generate.mjs and commit the result');
});

test('recall, names, false positives and time per User-Agent meet the targets', () => {
	const figures = measure();
	console.log(summary(figures));
	const { examples } = figures;
	assert.ok(figures.recall >= TARGETS.recall, `recall ${figures.recall}; missed: ${examples.missed.slice(0, 10).join('\n')}`);
	assert.ok(figures.generic_share <= TARGETS.generic, `under a name we do not hold: ${examples.generic.slice(0, 10).join('\n')}`);
	assert.ok(figures.people >= 2000, `${figures.people} browsers`);
	assert.equal(figures.false_positives, TARGETS.falsePositives, examples.false_positives.join('\n'));
	// The best of three rounds over ~4,300 agents: a busy machine slows a round, rarely all three.
	assert.ok(figures.us_per_agent <= TARGETS.usPerAgent, `${figures.us_per_agent} µs per User-Agent`);
});
