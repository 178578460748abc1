/*
 * Chooses the media type a bundle file is served with, from its path and its decompressed bytes. A
 * signature outranks the extension, so PNG bytes under a .jpg name go out as image/png. The views
 * returned point at string literals and stay valid after the call.
 */
#include "media_type.hpp"

#include <array>
#include <utility>

namespace crawlwatch {
namespace {

bool has_prefix(std::span<const unsigned char> bytes, std::string_view sig, size_t offset = 0) {
  // Comes before any byte is read, so an empty or short body just fails to match; "WEBP" at offset
  // 8 needs 12 bytes.
  if (bytes.size() < offset + sig.size()) return false;
  for (size_t i = 0; i < sig.size(); ++i)
    if (bytes[offset + i] != static_cast<unsigned char>(sig[i])) return false;
  return true;
}

// Binary signatures only: text formats (HTML, SVG, scripts) are told apart by
// their extension, since sniffing text guesses wrong on fragments.
std::string_view sniff(std::span<const unsigned char> b) {
  using namespace std::string_view_literals;
  if (has_prefix(b, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (has_prefix(b, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (has_prefix(b, "GIF87a"sv) || has_prefix(b, "GIF89a"sv)) return "image/gif";
  if (has_prefix(b, "RIFF"sv) && has_prefix(b, "WEBP"sv, 8)) return "image/webp";
  // The sv suffix keeps the literal's full length. As a plain C string it would end at its leading
  // zero, and an empty signature matches every body.
  if (has_prefix(b, "\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
  if (has_prefix(b, "BM"sv) && b.size() > 14) return "image/bmp";
  if (has_prefix(b, "%PDF-"sv)) return "application/pdf";
  if (has_prefix(b, "wOFF"sv)) return "font/woff";
  if (has_prefix(b, "wOF2"sv)) return "font/woff2";
  if (has_prefix(b, "\x00\x01\x00\x00"sv)) return "font/ttf";
  if (has_prefix(b, "OTTO"sv)) return "font/otf";
  // The literal is split because the \x escape would otherwise take the "a" of "asm" as another
  // hex digit.
  if (has_prefix(b, "\x00" "asm"sv)) return "application/wasm";
  if (has_prefix(b, "PK\x03\x04"sv)) return "application/zip";
  if (has_prefix(b, "\x1f\x8b"sv)) return "application/gzip";
  if (has_prefix(b, "OggS"sv)) return "audio/ogg";
  if (has_prefix(b, "fLaC"sv)) return "audio/flac";
  if (has_prefix(b, "ID3"sv)) return "audio/mpeg";
  if (has_prefix(b, "ftyp"sv, 4)) return "video/mp4";
  if (has_prefix(b, "\x1a\x45\xdf\xa3"sv)) return "video/webm";
  return {};
}

std::string_view extension_of(std::string_view path) {
  size_t slash = path.rfind('/');
  // The dot is sought in the last segment only, so "/v1.2/readme" has no extension. Case is kept,
  // so "PNG" matches no row below.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// The array size must equal the number of rows: a spare slot would hold an empty extension and
// give files without one an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kByExtension{{
    {"html", "text/html"},         {"htm", "text/html"},
    {"js", "text/javascript"},     {"mjs", "text/javascript"},
    {"css", "text/css"},           {"json", "application/json"},
    {"txt", "text/plain"},         {"xml", "application/xml"},
    {"png", "image/png"},          {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},        {"gif", "image/gif"},
    {"webp", "image/webp"},        {"ico", "image/vnd.microsoft.icon"},
    {"woff2", "font/woff2"},       {"wasm", "application/wasm"},
}};

}  // namespace

std::string_view media_type_for(std::string_view path, std::span<const unsigned char> bytes) {
  std::string_view ext = extension_of(path);
  // Neither the signatures nor the extension table know SVG, so without this line it would go out
  // as text/html.
  if (ext == "svg") return "image/svg+xml";
  if (std::string_view sniffed = sniff(bytes); !sniffed.empty()) return sniffed;
  for (const auto& [known, type] : kByExtension)
    if (known == ext) return type;
  return "text/html";
}

}  // namespace crawlwatch
