// The demo site's robots.txt: what it serves, the owner's rules kept in
// memory (as the plugin keeps them in an option), and what the rules say to
// each crawler. The reading follows RFC 9309 closely enough for a demo: a
// crawler obeys the groups naming its token (any case), else the "*" groups;
// the longest matching rule wins and Allow wins a tie; "*" and "$" patterns.

export const ACTIONS = ['block', 'allow', 'refuse', 'clear'];

/** What WordPress would print for the blog, with one crawler sent away by the owner long ago. */
export const VIRTUAL_ROBOTS = `User-agent: *
Disallow: /wp-admin/
Allow: /wp-admin/admin-ajax.php
Disallow: /brouillons/

User-agent: Bytespider
Disallow: /

Sitemap: https://blog.example/wp-sitemap.xml
`;

/** The "physical file" a site may have at its root instead; the plugin can't write into it. */
export const FILE_ROBOTS = `# robots.txt du blog, déposé sur le serveur
User-agent: *
Disallow: /wp-admin/
Disallow: /brouillons/
Disallow: /recherche/

User-agent: GPTBot
User-agent: CCBot
Disallow: /blog/
`;

/** Addresses of the blog that its robots.txt keeps every crawler out of; the rude ones fetch them anyway. */
export const DISALLOWED_PATHS = ['/wp-admin/', '/wp-admin/edit.php', '/brouillons/', '/brouillons/article-en-preparation/'];

export const FILE_REFUSAL = 'robots.txt est un fichier du site : modifiez-le sur le serveur';
export const REMOTE_REFUSAL =
  'Ce site n’autorise pas le tableau de bord à modifier ses règles robots.txt : activez « Autoriser le tableau de bord à modifier les règles robots.txt » dans Réglages → Crawlwatch Monitor sur le site.';
export const UNKNOWN_TOKEN = 'Ce robot n’a pas de jeton robots.txt connu du site.';
export const UNKNOWN_ACTION = 'L’action doit valoir block, allow, refuse ou clear.';

/** The owner's groups, placed before the first user-agent line so they never join a group of the site's. */
export function withRules(content, rules) {
  const groups = [...rules]
    .filter(([, action]) => action !== 'clear')
    .map(([token, action]) => `User-agent: ${token}\n${action === 'allow' ? 'Allow' : 'Disallow'}: /\n`);
  if (groups.length === 0) return content;
  const block = `# Crawlwatch Monitor\n${groups.join('\n')}\n`;
  const at = content.search(/^[ \t]*user-agent[ \t]*:/im);
  return at === -1 ? `${content}\n${block}` : content.slice(0, at) + block + content.slice(at);
}

/** The groups of a robots.txt: their tokens in lower case and their rules. */
export function parseRobots(content) {
  const groups = [];
  let current = null;
  let lastWasAgent = false;
  for (const raw of content.split(/\r\n|\r|\n/)) {
    const line = raw.replace(/#.*/, '').trim();
    const match = /^([A-Za-z-]+)\s*:\s*(.*)$/.exec(line);
    if (!match) continue;
    const field = match[1].toLowerCase();
    const value = match[2].trim();
    if (field === 'user-agent') {
      if (!lastWasAgent) groups.push((current = { agents: [], rules: [] }));
      current.agents.push(value.toLowerCase());
      lastWasAgent = true;
    } else if ((field === 'allow' || field === 'disallow') && current) {
      lastWasAgent = false;
      if (value !== '') current.rules.push({ allow: field === 'allow', pattern: value });
    } else {
      lastWasAgent = false;
    }
  }
  return groups;
}

function rulesFor(groups, token) {
  const own = token === '' ? [] : groups.filter((g) => g.agents.includes(token.toLowerCase()));
  const chosen = own.length > 0 ? own : groups.filter((g) => g.agents.includes('*'));
  return chosen.flatMap((g) => g.rules);
}

function patternMatches(pattern, path) {
  const anchored = pattern.endsWith('$');
  const body = anchored ? pattern.slice(0, -1) : pattern;
  const source = body.split('*').map((part) => part.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*');
  return new RegExp(`^${source}${anchored ? '$' : ''}`).test(path);
}

/** Whether the rules let a crawler with this token fetch `path`. */
export function allows(groups, token, path) {
  let best = null;
  for (const rule of rulesFor(groups, token)) {
    if (!patternMatches(rule.pattern, path)) continue;
    const length = rule.pattern.length;
    if (best === null || length > best.length || (length === best.length && rule.allow)) best = { length, allow: rule.allow };
  }
  return best === null || best.allow;
}

/** What the rules say of the site as a whole: `blocked`, `partial` (some paths disallowed) or `allowed`. */
export function rootStatus(groups, token) {
  if (!allows(groups, token, '/')) return 'blocked';
  const shortest = (rule) => `/${rule.pattern.replace(/\*/g, '').replace(/\$$/, '').replace(/^\/+/, '')}`;
  return rulesFor(groups, token).some((rule) => !rule.allow && !allows(groups, token, shortest(rule))) ? 'partial' : 'allowed';
}
