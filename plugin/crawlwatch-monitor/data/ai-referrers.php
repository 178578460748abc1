<?php
/**
 * The AI assistants whose users follow links to the site: source name =>
 * operator (as the crawler catalogue names it), the hosts a click from the
 * assistant comes from, its mobile apps' package names (Android sends them as
 * an android-app:// referrer) and the utm_source values it adds to links.
 *
 * A host matches itself and its subdomains ("perplexity.ai" takes
 * "www.perplexity.ai"). A host with a path ("kagi.com/assistant") matches only
 * referrers that carry that path: most browsers send the origin alone to
 * another site, so such an assistant is often seen through utm_source only,
 * and its host without the path stays the operator's search engine, which
 * sends no AI referral. Every host without a path also counts as a
 * utm_source value; "utm" lists the other values.
 *
 * Site owners add, change or remove sources through the
 * crawlwatch_monitor_ai_referrers filter (see readme.txt).
 */
defined( 'ABSPATH' ) || exit;

return array(
	'ChatGPT'        => array(
		'operator' => 'OpenAI',
		'hosts'    => array( 'chatgpt.com', 'chat.openai.com' ),
		'apps'     => array( 'com.openai.chatgpt' ),
		'utm'      => array( 'chatgpt' ),
	),
	'Perplexity'     => array(
		'operator' => 'Perplexity',
		'hosts'    => array( 'perplexity.ai' ),
		'apps'     => array( 'ai.perplexity.app.android' ),
		'utm'      => array( 'perplexity' ),
	),
	'Claude'         => array(
		'operator' => 'Anthropic',
		'hosts'    => array( 'claude.ai' ),
		'apps'     => array( 'com.anthropic.claude' ),
		'utm'      => array( 'claude' ),
	),
	'Gemini'         => array(
		'operator' => 'Google',
		'hosts'    => array( 'gemini.google.com', 'bard.google.com' ),
		'apps'     => array( 'com.google.android.apps.bard' ),
		'utm'      => array( 'gemini', 'bard' ),
	),
	'NotebookLM'     => array(
		'operator' => 'Google',
		'hosts'    => array( 'notebooklm.google.com', 'notebooklm.google' ),
		'utm'      => array( 'notebooklm' ),
	),
	'Copilot'        => array(
		'operator' => 'Microsoft',
		'hosts'    => array( 'copilot.microsoft.com', 'copilot.cloud.microsoft', 'm365copilot.com', 'bing.com/chat' ),
		'apps'     => array( 'com.microsoft.copilot' ),
		'utm'      => array( 'copilot' ),
	),
	'Le Chat'        => array(
		'operator' => 'Mistral AI',
		'hosts'    => array( 'chat.mistral.ai' ),
		'apps'     => array( 'ai.mistral.chat' ),
		'utm'      => array( 'lechat', 'mistral', 'mistral.ai' ),
	),
	'DeepSeek'       => array(
		'operator' => 'DeepSeek',
		'hosts'    => array( 'chat.deepseek.com' ),
		'apps'     => array( 'com.deepseek.chat' ),
		'utm'      => array( 'deepseek' ),
	),
	'Meta AI'        => array(
		'operator' => 'Meta',
		'hosts'    => array( 'meta.ai' ),
		'utm'      => array( 'metaai', 'meta-ai' ),
	),
	'Grok'           => array(
		'operator' => 'xAI',
		'hosts'    => array( 'grok.com', 'x.com/i/grok' ),
		'apps'     => array( 'ai.x.grok' ),
		'utm'      => array( 'grok' ),
	),
	'You.com'        => array(
		'operator' => 'You.com',
		'hosts'    => array( 'you.com' ),
		'utm'      => array( 'youcom' ),
	),
	'Phind'          => array(
		'operator' => 'Phind',
		'hosts'    => array( 'phind.com' ),
		'utm'      => array( 'phind' ),
	),
	'Poe'            => array(
		'operator' => 'Quora',
		'hosts'    => array( 'poe.com' ),
		'apps'     => array( 'com.quora.poe' ),
		'utm'      => array( 'poe' ),
	),
	'Kagi Assistant' => array(
		'operator' => 'Kagi',
		'hosts'    => array( 'kagi.com/assistant' ),
		'utm'      => array( 'kagi-assistant' ),
	),
	'Duck.ai'        => array(
		'operator' => 'DuckDuckGo',
		'hosts'    => array( 'duck.ai', 'duckduckgo.com/chat' ),
		'utm'      => array( 'duckai' ),
	),
	'HuggingChat'    => array(
		'operator' => 'Hugging Face',
		'hosts'    => array( 'huggingface.co/chat' ),
		'utm'      => array( 'huggingchat' ),
	),
	'Qwen Chat'      => array(
		'operator' => 'Alibaba',
		'hosts'    => array( 'chat.qwen.ai' ),
		'utm'      => array( 'qwen' ),
	),
	'Kimi'           => array(
		'operator' => 'Moonshot AI',
		'hosts'    => array( 'kimi.com', 'kimi.ai', 'kimi.moonshot.cn' ),
		'utm'      => array( 'kimi' ),
	),
	'Doubao'         => array(
		'operator' => 'ByteDance',
		'hosts'    => array( 'doubao.com' ),
		'utm'      => array( 'doubao' ),
	),
	'Pi'             => array(
		'operator' => 'Inflection AI',
		'hosts'    => array( 'pi.ai' ),
		'utm'      => array(),
	),
	'iAsk'           => array(
		'operator' => 'iAsk',
		'hosts'    => array( 'iask.ai' ),
		'utm'      => array( 'iask' ),
	),
	'Felo'           => array(
		'operator' => 'Felo',
		'hosts'    => array( 'felo.ai' ),
		'utm'      => array( 'felo' ),
	),
	'Andi'           => array(
		'operator' => 'Andi',
		'hosts'    => array( 'andisearch.com' ),
		'utm'      => array( 'andi' ),
	),
);
