// The imaginary blog the demo server reports on: its bot categories, the crawlers
// that visit it and the pages they fetch. Rates are mean visits per day at the
// start of the recorded history; growth and weekly rhythm are per category.

/** First day the imaginary plugin recorded anything. Earlier days have no visits. */
export const DEFAULT_HISTORY_START = '2023-03-01';

export const CATEGORIES = [
  // AI crawlers grow fast year on year; uptime probes and scripts don't rest at weekends.
  { key: 'seo', label: 'SEO', weekend: 0.8, yearlyGrowth: 0.06 },
  { key: 'geo_ai', label: 'GEO / IA', weekend: 0.95, yearlyGrowth: 0.3 },
  { key: 'social', label: 'Réseaux sociaux', weekend: 0.7, yearlyGrowth: 0.1 },
  { key: 'other', label: 'Autres', weekend: 1, yearlyGrowth: 0 },
];

// `from`: the crawler only appears from that day on (it did not exist before).
// `sinceDaysAgo` / `untilDaysAgo`: it appears, or stops, that many days before the
// server's today, so any demo shows a crawler new in the last 30 days and one
// that went silent after the 30 before them.
// `operator`: who runs it; '' for HTTP libraries and headless browsers, which anyone runs.
export const BOTS = [
  { name: 'Googlebot', operator: 'Google', category: 'seo', rate: 420 },
  { name: 'Bingbot', operator: 'Microsoft', category: 'seo', rate: 150 },
  { name: 'AhrefsBot', operator: 'Ahrefs', category: 'seo', rate: 90 },
  { name: 'SemrushBot', operator: 'Semrush', category: 'seo', rate: 65 },
  { name: 'YandexBot', operator: 'Yandex', category: 'seo', rate: 40 },
  { name: 'Applebot', operator: 'Apple', category: 'seo', rate: 35 },
  { name: 'MJ12bot', operator: 'Majestic', category: 'seo', rate: 28 },
  { name: 'Baiduspider', operator: 'Baidu', category: 'seo', rate: 22 },
  { name: 'DotBot', operator: 'Moz', category: 'seo', rate: 18 },
  { name: 'PetalBot', operator: 'Huawei', category: 'seo', rate: 16 },
  { name: 'DuckDuckBot', operator: 'DuckDuckGo', category: 'seo', rate: 14 },
  { name: 'SeekportBot', operator: 'Seekport', category: 'seo', rate: 11, untilDaysAgo: 36 },
  { name: 'Qwantbot', operator: 'Qwant', category: 'seo', rate: 12 },
  { name: 'SeznamBot', operator: 'Seznam', category: 'seo', rate: 6 },
  { name: 'Google-InspectionTool', operator: 'Google', category: 'seo', rate: 3 },
  { name: 'GPTBot', operator: 'OpenAI', category: 'geo_ai', rate: 110 },
  { name: 'ClaudeBot', operator: 'Anthropic', category: 'geo_ai', rate: 70 },
  { name: 'Bytespider', operator: 'ByteDance', category: 'geo_ai', rate: 60 },
  { name: 'Amazonbot', operator: 'Amazon', category: 'geo_ai', rate: 45 },
  { name: 'PerplexityBot', operator: 'Perplexity', category: 'geo_ai', rate: 30, from: '2023-09-01' },
  { name: 'Meta-ExternalAgent', operator: 'Meta', category: 'geo_ai', rate: 30, from: '2024-07-15' },
  { name: 'CCBot', operator: 'Common Crawl', category: 'geo_ai', rate: 25 },
  { name: 'ChatGPT-User', operator: 'OpenAI', category: 'geo_ai', rate: 20 },
  { name: 'Google-Extended', operator: 'Google', category: 'geo_ai', rate: 15, from: '2023-09-28' },
  { name: 'OAI-SearchBot', operator: 'OpenAI', category: 'geo_ai', rate: 18, from: '2024-07-25' },
  { name: 'Applebot-Extended', operator: 'Apple', category: 'geo_ai', rate: 8, from: '2024-06-10' },
  { name: 'Perplexity-User', operator: 'Perplexity', category: 'geo_ai', rate: 6, from: '2024-11-01' },
  { name: 'cohere-ai', operator: 'Cohere', category: 'geo_ai', rate: 4 },
  { name: 'MistralAI-User', operator: 'Mistral AI', category: 'geo_ai', rate: 3, from: '2025-02-01' },
  { name: 'DeepSeekBot', operator: 'DeepSeek', category: 'geo_ai', rate: 22, sinceDaysAgo: 12 },
  { name: 'facebookexternalhit', operator: 'Meta', category: 'social', rate: 55 },
  { name: 'Twitterbot', operator: 'X', category: 'social', rate: 25 },
  { name: 'LinkedInBot', operator: 'LinkedIn', category: 'social', rate: 16 },
  { name: 'WhatsApp', operator: 'Meta', category: 'social', rate: 12 },
  { name: 'Pinterestbot', operator: 'Pinterest', category: 'social', rate: 10 },
  { name: 'Slackbot', operator: 'Slack', category: 'social', rate: 9 },
  { name: 'Discordbot', operator: 'Discord', category: 'social', rate: 8 },
  { name: 'TelegramBot', operator: 'Telegram', category: 'social', rate: 6 },
  { name: 'redditbot', operator: 'Reddit', category: 'social', rate: 4 },
  { name: 'UptimeRobot', operator: 'UptimeRobot', category: 'other', rate: 288 },
  { name: 'Feedly', operator: 'Feedly', category: 'other', rate: 24 },
  { name: 'python-requests', operator: '', category: 'other', rate: 15 },
  { name: 'Go-http-client', operator: '', category: 'other', rate: 10 },
  { name: 'HeadlessChrome', operator: '', category: 'other', rate: 8 },
  { name: 'Inoreader', operator: 'Inoreader', category: 'other', rate: 7 },
  { name: 'curl', operator: '', category: 'other', rate: 5 },
  { name: 'Wget', operator: '', category: 'other', rate: 2 },
];

// Relative weights of the pages; the feed, robots.txt and sitemaps are what
// crawlers fetch most on a real blog. Some paths exceed 50 characters on purpose.
// `gone`: a removed page that crawlers keep asking for, answered 404 most times.
export const URLS = [
  { path: '/', weight: 120 },
  { path: '/robots.txt', weight: 100 },
  { path: '/feed/', weight: 80 },
  { path: '/sitemap_index.xml', weight: 60 },
  { path: '/post-sitemap.xml', weight: 35 },
  { path: '/page-sitemap.xml', weight: 12 },
  { path: '/category-sitemap.xml', weight: 8 },
  { path: '/blog/', weight: 45 },
  { path: '/a-propos/', weight: 14 },
  { path: '/contact/', weight: 12 },
  { path: '/mentions-legales/', weight: 5 },
  { path: '/politique-de-confidentialite/', weight: 5 },
  { path: '/category/seo/', weight: 18 },
  { path: '/category/wordpress/', weight: 16 },
  { path: '/category/intelligence-artificielle/', weight: 15 },
  { path: '/category/actualites/', weight: 9 },
  { path: '/tag/robots/', weight: 6 },
  { path: '/tag/performance/', weight: 5 },
  { path: '/author/camille/', weight: 4 },
  { path: '/blog/guide-complet-du-referencement-naturel-pour-wordpress-en-2024/', weight: 30 },
  { path: '/blog/comment-les-robots-d-ia-explorent-votre-site/', weight: 26 },
  { path: '/blog/bloquer-ou-autoriser-gptbot-dans-robots-txt-le-pour-et-le-contre/', weight: 24 },
  { path: '/blog/optimiser-la-vitesse-de-chargement-d-un-site-wordpress/', weight: 20 },
  { path: '/blog/les-balises-open-graph-expliquees/', weight: 14 },
  { path: '/blog/sitemap-xml-bonnes-pratiques/', weight: 13 },
  { path: '/blog/core-web-vitals/', weight: 12 },
  { path: '/blog/2022/11/offres-black-friday-hebergement/', weight: 40, gone: true },
  { path: '/blog/donnees-structurees-schema-org-pour-les-articles-de-blog/', weight: 11 },
  { path: '/blog/r%C3%A9f%C3%A9rencement-local-et-fiches-d-%C3%A9tablissement/', weight: 9 },
  { path: '/blog/2023/05/migrer-son-blog-vers-https/', weight: 7 },
  { path: '/blog/2023/11/choisir-un-hebergeur/', weight: 6 },
  { path: '/blog/2024/03/nouveautes-de-wordpress-6-5/', weight: 8 },
  { path: '/blog/2024/10/le-geo-generative-engine-optimization-une-nouvelle-discipline/', weight: 10 },
  { path: '/blog/2025/01/bilan-d-une-annee-de-visites-de-robots/', weight: 7 },
  { path: '/blog/mesurer-l-audience-sans-cookies/', weight: 6 },
  { path: '/wp-content/uploads/2024/02/infographie-robots.png', weight: 5 },
  { path: '/wp-json/wp/v2/posts', weight: 6 },
  { path: '/?s=wordpress', weight: 3 },
  { path: '/page/2/', weight: 7 },
  { path: '/page/3/', weight: 4 },
  { path: '/feed/atom/', weight: 5 },
  { path: '/comments/feed/', weight: 4 },
];

// The AI assistants whose users follow links to the blog: mean visitors per
// day at the start of the recorded history, growing by REFERRAL_GROWTH a year
// (assistants began citing their sources late, then fast).
export const REFERRAL_GROWTH = 1.1;
export const REFERRAL_WEEKEND = 0.8;
export const AI_SOURCES = [
  { source: 'ChatGPT', operator: 'OpenAI', rate: 1.5 },
  { source: 'Perplexity', operator: 'Perplexity', rate: 0.6, from: '2023-09-01' },
  { source: 'Copilot', operator: 'Microsoft', rate: 0.5 },
  { source: 'Gemini', operator: 'Google', rate: 0.4, from: '2024-02-08' },
  { source: 'DeepSeek', operator: 'DeepSeek', rate: 0.3, from: '2025-01-20' },
  { source: 'Claude', operator: 'Anthropic', rate: 0.15, from: '2024-06-01' },
  { source: 'Le Chat', operator: 'Mistral AI', rate: 0.15, from: '2024-02-26' },
  { source: 'Meta AI', operator: 'Meta', rate: 0.08, from: '2024-04-18' },
  { source: 'Grok', operator: 'xAI', rate: 0.06, from: '2024-12-01' },
  { source: 'You.com', operator: 'You.com', rate: 0.05 },
  { source: 'Phind', operator: 'Phind', rate: 0.03 },
  { source: 'Poe', operator: 'Quora', rate: 0.03 },
  { source: 'Kagi Assistant', operator: 'Kagi', rate: 0.02, from: '2024-05-01' },
];

/** Pages people land on from an assistant: the articles above all, never feeds, sitemaps or robots.txt. */
export const LANDING_PAGES = URLS.filter(({ path, gone }) => !gone && !/robots\.txt|sitemap|feed|wp-json|wp-content|\?s=|\/page\//.test(path)).map(
  ({ path, weight }) => ({ path, weight: /^\/blog\/./.test(path) ? weight * 3 : weight }),
);
