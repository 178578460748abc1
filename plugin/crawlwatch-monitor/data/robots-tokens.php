<?php
/**
 * The robots.txt product tokens of the main search and AI crawlers:
 * [display name as the catalogue names the crawler, token]. A crawler with
 * several lines obeys the first of its tokens that robots.txt names (Google's
 * image, news and video crawlers fall back on Googlebot's rules, Yandex's
 * crawlers on "Yandex"). Some tokens are controls that no request carries
 * (Google-Extended, Applebot-Extended): the operator reads them to decide
 * what its other crawlers' fetches may be used for.
 *
 * Stands in until the crawler catalogue carries each crawler's tokens; the
 * tokens are the ones the operators document.
 */
defined( 'ABSPATH' ) || exit;

return array(
	// Search engines.
	array( 'Googlebot', 'Googlebot' ),
	array( 'Googlebot-Image', 'Googlebot-Image' ),
	array( 'Googlebot-Image', 'Googlebot' ),
	array( 'Googlebot-News', 'Googlebot-News' ),
	array( 'Googlebot-News', 'Googlebot' ),
	array( 'Googlebot-Video', 'Googlebot-Video' ),
	array( 'Googlebot-Video', 'Googlebot' ),
	array( 'Bingbot', 'bingbot' ),
	array( 'Applebot', 'Applebot' ),
	array( 'DuckDuckBot', 'DuckDuckBot' ),
	array( 'YandexBot', 'YandexBot' ),
	array( 'YandexBot', 'Yandex' ),
	array( 'Baiduspider', 'Baiduspider' ),
	array( 'Qwantbot', 'Qwantbot' ),
	// AI crawlers, AI search and assistants.
	array( 'Google-Extended', 'Google-Extended' ),
	array( 'Applebot-Extended', 'Applebot-Extended' ),
	array( 'GPTBot', 'GPTBot' ),
	array( 'OAI-SearchBot', 'OAI-SearchBot' ),
	array( 'ChatGPT-User', 'ChatGPT-User' ),
	array( 'ClaudeBot', 'ClaudeBot' ),
	array( 'Claude-SearchBot', 'Claude-SearchBot' ),
	array( 'Claude-User', 'Claude-User' ),
	array( 'PerplexityBot', 'PerplexityBot' ),
	array( 'Perplexity-User', 'Perplexity-User' ),
	array( 'CCBot', 'CCBot' ),
	array( 'Bytespider', 'Bytespider' ),
	array( 'Amazonbot', 'Amazonbot' ),
	array( 'Meta-ExternalAgent', 'meta-externalagent' ),
	array( 'DuckAssistBot', 'DuckAssistBot' ),
	array( 'MistralAI-User', 'MistralAI-User' ),
);
