#pragma once
#include <span>
#include <string_view>

namespace crawlwatch {

// The media type a bundle file is served with: ".svg" always as SVG; else a
// recognised file signature; else (also for plain text) by extension, with
// "text/html" for anything unknown.
std::string_view media_type_for(std::string_view path, std::span<const unsigned char> bytes);

}  // namespace crawlwatch
