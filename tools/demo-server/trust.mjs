// What the demo site knows of each crawler beyond its name: what it is for,
// the robots.txt token it obeys, the user agent it sends, and whether its
// operator publishes a way to check it (address ranges or a DNS check).
// Impostors claim the crawlers that sites let in most.

/** Purposes the plugin names; anything else reads as `other`. */
export const PURPOSES = [
  'search', 'ai_training', 'ai_search', 'ai_assistant', 'seo_tool', 'preview',
  'monitor', 'feed', 'library', 'scanner', 'archiver', 'other',
];

export const VERDICTS = ['verified', 'impostor', 'unverified'];

// purpose, robots.txt token ('' obeys the "*" group), check ('ranges', 'dns' or
// none), impostor share of its visits, user agent (NAME stands for the name).
const TRUST = {
  Googlebot: { purpose: 'search', check: 'ranges', impostors: 0.04, agent: 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)' },
  Bingbot: { purpose: 'search', token: 'bingbot', check: 'ranges', impostors: 0.01, agent: 'Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)' },
  AhrefsBot: { purpose: 'seo_tool', agent: 'Mozilla/5.0 (compatible; AhrefsBot/7.0; +http://ahrefs.com/robot/)' },
  SemrushBot: { purpose: 'seo_tool', agent: 'Mozilla/5.0 (compatible; SemrushBot/7~bl; +http://www.semrush.com/bot.html)' },
  YandexBot: { purpose: 'search', check: 'dns', agent: 'Mozilla/5.0 (compatible; YandexBot/3.0; +http://yandex.com/bots)' },
  Applebot: { purpose: 'search', check: 'dns', agent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.1.1 Safari/605.1.15 (Applebot/0.1; +http://www.apple.com/go/applebot)' },
  MJ12bot: { purpose: 'seo_tool', agent: 'Mozilla/5.0 (compatible; MJ12bot/v1.4.8; http://mj12bot.com/)' },
  Baiduspider: { purpose: 'search', check: 'dns', agent: 'Mozilla/5.0 (compatible; Baiduspider/2.0; +http://www.baidu.com/search/spider.html)' },
  DotBot: { purpose: 'seo_tool', agent: 'Mozilla/5.0 (compatible; DotBot/1.2; +https://opensiteexplorer.org/dotbot; help@moz.com)' },
  PetalBot: { purpose: 'search', check: 'dns', agent: 'Mozilla/5.0 (compatible;PetalBot;+https://webmaster.petalsearch.com/site/petalbot)' },
  DuckDuckBot: { purpose: 'search', check: 'ranges', agent: 'DuckDuckBot/1.1; (+http://duckduckgo.com/duckduckbot.html)' },
  Qwantbot: { purpose: 'search', agent: 'Mozilla/5.0 (compatible; Qwantbot/1.0; +https://help.qwant.com/bot/)' },
  SeznamBot: { purpose: 'search', check: 'dns', agent: 'Mozilla/5.0 (compatible; SeznamBot/4.0; +https://o-seznam.cz/napoveda/vyhledavani/en/seznambot-crawler/)' },
  'Google-InspectionTool': { purpose: 'seo_tool', check: 'dns', agent: 'Mozilla/5.0 (compatible; Google-InspectionTool/1.0;)' },
  GPTBot: { purpose: 'ai_training', check: 'ranges', impostors: 0.03, agent: 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)' },
  ClaudeBot: { purpose: 'ai_training', agent: 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; ClaudeBot/1.0; +claudebot@anthropic.com)' },
  Bytespider: { purpose: 'ai_training', agent: 'Mozilla/5.0 (Linux; Android 5.0) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36 (compatible; Bytespider; spider-feedback@bytedance.com)' },
  Amazonbot: { purpose: 'ai_search', check: 'dns', agent: 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Amazonbot/0.1; +https://developer.amazon.com/support/amazonbot) Chrome/119.0.6045.214 Safari/537.36' },
  PerplexityBot: { purpose: 'ai_search', check: 'ranges', impostors: 0.02, agent: 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; PerplexityBot/1.0; +https://perplexity.ai/perplexitybot)' },
  'Meta-ExternalAgent': { purpose: 'ai_training', agent: 'meta-externalagent/1.1 (+https://developers.facebook.com/docs/sharing/webmasters/crawler)' },
  CCBot: { purpose: 'ai_training', agent: 'CCBot/2.0 (https://commoncrawl.org/faq/)' },
  'ChatGPT-User': { purpose: 'ai_assistant', check: 'ranges', agent: 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko); compatible; ChatGPT-User/1.0; +https://openai.com/bot' },
  'Google-Extended': { purpose: 'ai_training', check: 'dns', agent: 'Mozilla/5.0 (compatible; Google-Extended)' },
  'OAI-SearchBot': { purpose: 'ai_search', check: 'ranges', agent: 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko); compatible; OAI-SearchBot/1.0; +https://openai.com/searchbot' },
  'Applebot-Extended': { purpose: 'ai_training', check: 'dns', agent: 'Mozilla/5.0 (compatible; Applebot-Extended/0.1; +http://www.apple.com/go/applebot)' },
  'Perplexity-User': { purpose: 'ai_assistant', check: 'ranges', agent: 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; Perplexity-User/1.0; +https://perplexity.ai/perplexity-user)' },
  'cohere-ai': { purpose: 'ai_assistant', agent: 'cohere-ai' },
  'MistralAI-User': { purpose: 'ai_assistant', agent: 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; MistralAI-User/1.0; +https://docs.mistral.ai/robots)' },
  facebookexternalhit: { purpose: 'preview', check: 'ranges', agent: 'facebookexternalhit/1.1 (+http://www.facebook.com/externalhit_uatext.php)' },
  Twitterbot: { purpose: 'preview', check: 'ranges', agent: 'Twitterbot/1.0' },
  LinkedInBot: { purpose: 'preview', agent: 'LinkedInBot/1.0 (compatible; Mozilla/5.0; Apache-HttpClient +http://www.linkedin.com)' },
  WhatsApp: { purpose: 'preview', check: 'ranges', agent: 'WhatsApp/2.23.20.0' },
  Pinterestbot: { purpose: 'preview', agent: 'Mozilla/5.0 (compatible; Pinterestbot/1.0; +http://www.pinterest.com/bot.html)' },
  Slackbot: { purpose: 'preview', agent: 'Slackbot-LinkExpanding 1.0 (+https://api.slack.com/robots)' },
  Discordbot: { purpose: 'preview', agent: 'Mozilla/5.0 (compatible; Discordbot/2.0; +https://discordapp.com)' },
  TelegramBot: { purpose: 'preview', check: 'ranges', agent: 'TelegramBot (like TwitterBot)' },
  redditbot: { purpose: 'preview', agent: 'Mozilla/5.0 (compatible; redditbot/1.0; +http://www.reddit.com/feedback)' },
  UptimeRobot: { purpose: 'monitor', token: '', agent: 'Mozilla/5.0+(compatible; UptimeRobot/2.0; http://www.uptimerobot.com/)' },
  Feedly: { purpose: 'feed', token: '', agent: 'Feedly/1.0 (+http://www.feedly.com/fetcher.html; 42 subscribers; like FeedFetcher-Google)' },
  'python-requests': { purpose: 'library', token: '', rude: true, agent: 'python-requests/2.31.0' },
  'Go-http-client': { purpose: 'library', token: '', rude: true, agent: 'Go-http-client/1.1' },
  HeadlessChrome: { purpose: 'other', token: '', rude: true, agent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/124.0.6367.60 Safari/537.36' },
  Inoreader: { purpose: 'feed', token: '', agent: 'Mozilla/5.0 (compatible; Inoreader/1.0; https://www.inoreader.com)' },
  curl: { purpose: 'library', token: '', rude: true, agent: 'curl/8.5.0' },
  Wget: { purpose: 'library', token: '', rude: true, agent: 'Wget/1.21.4' },
};

/**
 * The main crawlers that have never been seen on the blog but that a
 * robots.txt view lists anyway, and the controls no request carries.
 */
export const UNSEEN_CRAWLERS = [
  { name: 'Googlebot-Image', operator: 'Google', category: 'seo', purpose: 'search', token: 'Googlebot-Image' },
  { name: 'Claude-SearchBot', operator: 'Anthropic', category: 'geo_ai', purpose: 'ai_search', token: 'Claude-SearchBot' },
  { name: 'Claude-User', operator: 'Anthropic', category: 'geo_ai', purpose: 'ai_assistant', token: 'Claude-User' },
  { name: 'DuckAssistBot', operator: 'DuckDuckGo', category: 'geo_ai', purpose: 'ai_assistant', token: 'DuckAssistBot' },
];

/** A bot of the catalogue with its trust profile; bots without an entry are unchecked, library-like. */
export function trustOf(name) {
  const entry = TRUST[name] ?? {};
  return {
    purpose: entry.purpose ?? 'other',
    token: entry.token ?? name,
    check: entry.check ?? null,
    impostors: entry.impostors ?? 0,
    rude: entry.rude ?? false,
    agent: entry.agent ?? `Mozilla/5.0 (compatible; ${name}/1.0)`,
  };
}
