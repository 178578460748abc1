// What the generator needs to know of a PCRE fragment: the whole-word form of
// a plain name, and the keys (lower-case first letters of the word a match
// starts with) under which the plugin's index files it.

const MAX_KEY = 4;

// A name as a whole word: no letter or digit just before or after it, so
// "Googlebot" is found in "Googlebot/2.1", "x_Googlebot" and "Googlebot;"
// but "CUBOT" is not "bot" and "LinkedInApp" is not "LinkedIn".
export function wholeWord(form) {
	if (typeof form !== 'string' || /[\\^$()[\]|*+?{}]/.test(form)) return null;
	const escaped = form.replace(/[.!/-]/g, (c) => (c === '.' || c === '/' ? '\\' + c : c));
	const start = /^[a-z0-9]/i.test(form) ? '(?<![a-z0-9])' : '';
	const end = /[a-z0-9]$/i.test(form) ? '(?![a-z0-9])' : '';
	return start + escaped + end;
}

// The plugin's rule (Catalogue::MENTION): a name right after "like", inside
// a URL or an e-mail address is only mentioned, "treat like Googlebot".
const MENTION = /(?:(?<![a-z0-9])like\s+|(?:https?:\/\/|www\.)[^\s;()]*|[a-z0-9.-]@[^\s;()]*)$/i;

// Whether one of our patterns names the bot of this User-Agent, not one it mentions.
export function isCovered(ua, regexps) {
	return regexps.some((re) => {
		const found = re.exec(ua);
		return found !== null && !MENTION.test(ua.slice(0, found.index));
	});
}

// Splits a fragment at the "|" that are not inside brackets or parentheses.
function alternatives(source) {
	const parts = [];
	let depth = 0;
	let inClass = false;
	let start = 0;
	for (let i = 0; i < source.length; i++) {
		const c = source[i];
		if (c === '\\') {
			i++;
		} else if (inClass) {
			if (c === ']') inClass = false;
		} else if (c === '[') {
			inClass = true;
		} else if (c === '(') {
			depth++;
		} else if (c === ')') {
			depth--;
		} else if (c === '|' && depth === 0) {
			parts.push(source.slice(start, i));
			start = i + 1;
		}
	}
	parts.push(source.slice(start));
	return parts;
}

function closing(source, open) {
	let depth = 0;
	for (let i = open; i < source.length; i++) {
		if (source[i] === '\\') i++;
		else if (source[i] === '[') i = source.indexOf(']', i + 1);
		else if (source[i] === '(') depth++;
		else if (source[i] === ')' && --depth === 0) return i;
	}
	return -1;
}

// The keys of one alternative, or null when it may start anywhere.
function branchKeys(branch) {
	let rest = branch;
	for (;;) {
		if (rest.startsWith('^')) rest = rest.slice(1);
		else if (rest.startsWith('\\b')) rest = rest.slice(2);
		else if (/^\(\?<[!=]/.test(rest)) rest = rest.slice(closing(rest, 0) + 1);
		else break;
	}
	if (rest.startsWith('(')) {
		const end = closing(rest, 0);
		if (end < 0 || /^[?*{]/.test(rest.slice(end + 1))) return null;
		const inner = rest.slice(rest.startsWith('(?:') ? 3 : 1, end);
		const after = rest.slice(end + 1);
		const options = alternatives(inner);
		// "(^| )Name": the group only says where the name starts.
		if (options.every((o) => /^(\^|\s|\\s| )?$/.test(o))) return branchKeys(after);
		const keys = [];
		for (const option of options) {
			const found = branchKeys(option + after);
			if (found === null) return null;
			keys.push(...found);
		}
		return keys;
	}
	let word = '';
	for (let i = 0; i < rest.length && word.length < MAX_KEY; i++) {
		const c = rest[i];
		if (/[a-z0-9]/i.test(c)) {
			if (/^[?*{]/.test(rest[i + 1] ?? '')) break;
			word += c;
		} else if (c === '[') {
			// [wW]: one letter in either case.
			const m = /^\[([a-z])([a-z])\]/i.exec(rest.slice(i));
			if (!m || m[1].toLowerCase() !== m[2].toLowerCase() || /^[?*{]/.test(rest[i + 4] ?? '')) break;
			word += m[1];
			i += 3;
		} else {
			break;
		}
	}
	return word === '' ? null : [word.toLowerCase()];
}

/**
 * The keys under which a fragment is filed, or null when it must be tried on
 * every User-Agent. The keys of a public pattern are checked against its own
 * examples: one that matches where no word starts with a key voids them.
 */
export function keysOf(source, instances = [], caseless = true) {
	const keys = [];
	for (const branch of alternatives(source)) {
		const found = branchKeys(branch);
		if (found === null) return null;
		keys.push(...found);
	}
	const unique = [...new Set(keys)];
	const pattern = new RegExp(source, caseless ? 'i' : '');
	for (const ua of instances) {
		if (!pattern.test(ua)) continue;
		const words = ua.toLowerCase().match(/[a-z0-9]+/g) ?? [];
		if (!words.some((w) => unique.some((k) => w.startsWith(k)))) return null;
	}
	return unique;
}
