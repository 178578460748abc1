#pragma once
// Answers a request on the page's private scheme from the bundle table. Pure:
// no platform code, so every path rule is testable without a window.

#include <string>
#include <string_view>
#include <vector>

#include "bundle.hpp"

namespace crawlwatch {

struct ServedResponse {
  int status = 200;
  std::string media_type;
  std::vector<unsigned char> body;
  std::string entry_key;  // the bundle entry served, empty on failure
};

// Strips query and fragment, removes one trailing "/", percent-decodes
// (invalid UTF-8 becomes U+FFFD) and removes one leading "/".
std::string normalise_request_path(std::string_view path);

ServedResponse serve_request(const BundleTable& table, std::string_view path);

}  // namespace crawlwatch
