#pragma once
// A small absolute-URL reader for the addresses the shell itself handles: the
// development server address of the manifest and the page's own origin.

#include <string>
#include <string_view>

#include "result.hpp"

namespace crawlwatch {

struct WebAddress {
  std::string scheme;  // lower case, without ":"
  std::string host;    // lower case; empty for addresses such as mailto:
  int port = -1;       // -1 when not given
  std::string path;    // everything after the authority, "/" at least for http(s)
};

Result<WebAddress> parse_web_address(std::string_view text);

// "scheme://host[:port]" of an address with an authority, or "" when it has none.
std::string origin_of(std::string_view address);

}  // namespace crawlwatch
