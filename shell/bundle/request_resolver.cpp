/*
 * Turns a request path into a complete response. The path is normalised to a name, the name is
 * tried under several bundle keys in order, and the first entry that decompresses is given its
 * type and returned. The last key is the index page, so an unknown path is answered with that page
 * and status 200. The 500 answer is left for when even the index page cannot be served. No state
 * is kept between calls.
 */
#include "request_resolver.hpp"

#include <brotli/decode.h>

#include <array>

#include "media_type.hpp"

namespace crawlwatch {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding leaves a malformed escape ("%zz", a lone "%") as it stands.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size() && hex_value(in[i + 1]) >= 0 && hex_value(in[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
      // Skips the two digits just used. The output is not scanned again, so "%2541" becomes "%41"
      // and not "A".
      i += 2;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

// Replaces each maximal invalid subsequence with U+FFFD, as browsers decode.
std::string utf8_lossy(std::string_view in) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    size_t need = 0;
    // Bounds for the second byte only. The narrowed ones below shut out overlong forms (E0, F0),
    // surrogates (ED) and values above U+10FFFF (F4).
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) need = 1;
    else if (b == 0xE0) need = 2, lo = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) need = 2;
    else if (b == 0xED) need = 2, hi = 0x9F;
    else if (b >= 0xEE && b <= 0xEF) need = 2;
    else if (b == 0xF0) need = 3, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) need = 3;
    else if (b == 0xF4) need = 3, hi = 0x8F;
    if (need == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = 1;
    for (; j <= need && i + j < in.size(); ++j) {
      auto c = static_cast<unsigned char>(in[i + j]);
      if (c < lo || c > hi) break;
      lo = 0x80, hi = 0xBF;
    }
    if (j == need + 1) {
      out.append(in.substr(i, need + 1));
    } else {
      out += kReplacement;
    }
    // The byte that broke the sequence is not consumed: E2 82 41 gives one U+FFFD, then "A".
    i += j;
  }
  return out;
}

// One call into a buffer of the known size: decoding in small steps into a
// growing buffer cost four times the decoding itself in page faults.
bool decompress(const BundleEntry& entry, ByteBuffer& out) {
  out.resize(entry.served_size);
  size_t decoded = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(entry.size, entry.data, &decoded, out.data());
  // The length must match too, since a shorter result would leave uninitialised bytes at the end
  // of the body.
  return result == BROTLI_DECODER_RESULT_SUCCESS && decoded == entry.served_size;
}

}  // namespace

std::string normalise_request_path(std::string_view path) {
  // Cut before decoding, so an encoded "%3F" stays part of the name.
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  return decoded.empty() ? std::string("index.html") : decoded;
}

ServedResponse serve_request(const BundleTable& table, std::string_view path) {
  const std::string name = normalise_request_path(path);
  // For "/docs/?x=1" the name is "docs", and the keys are "/docs", "/docs.html",
  // "/docs/index.html" and "/index.html".
  const std::array<std::string, 4> candidates{
      "/" + name, "/" + name + ".html", "/" + name + "/index.html", "/index.html"};
  for (const std::string& key : candidates) {
    const BundleEntry* entry = find_entry(table, key);
    if (!entry) continue;
    ServedResponse response;
    // A corrupt entry counts as absent, so the next candidate may still serve.
    if (!decompress(*entry, response.body)) continue;
    response.media_type = std::string(media_type_for(entry->key, response.body));
    response.entry_key = std::string(entry->key);
    return response;
  }
  ServedResponse failure;
  failure.status = 500;
  failure.media_type = "text/plain";
  const std::string message = "asset not found: " + name;
  failure.body.assign(message.begin(), message.end());
  return failure;
}

}  // namespace crawlwatch
