/*
 * Splits an absolute address into scheme, host, port and path by cutting the string at its
 * separators. Scheme and host are lower-cased, and an empty http(s) path becomes "/"; nothing is
 * percent-decoded. The origin is rebuilt from the parsed parts, so it follows the same rules.
 */
#include "web_address.hpp"

#include <algorithm>
#include <cctype>

namespace crawlwatch {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values, so each byte goes in as unsigned char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool valid_scheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace

Result<WebAddress> parse_web_address(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || !valid_scheme(text.substr(0, colon)))
    return Error{"\"" + std::string(text) + "\" is not an absolute address"};
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) return Error{"\"" + std::string(text) + "\" contains a blank or control character"};

  WebAddress a;
  a.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  // Without "//" there is no authority: "tel:123" ends here with path "123", an empty host and
  // port -1.
  if (rest.substr(0, 2) != "//") {
    a.path = std::string(rest);
    return a;
  }
  rest.remove_prefix(2);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  // Only the authority is searched, so an "@" in the path or query is accepted.
  if (authority.find('@') != std::string_view::npos)
    return Error{"\"" + std::string(text) + "\" carries credentials"};
  std::string_view host = authority;
  if (size_t pc = authority.rfind(':'); pc != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    host = authority.substr(0, pc);
    std::string_view port = authority.substr(pc + 1);
    if (!port.empty()) {
      // At most five digits keeps std::stoi within int; 99999 passes here and is refused by the
      // range test below. An empty port, as in "host:", leaves -1.
      if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
        return Error{"\"" + std::string(text) + "\" has an invalid port"};
      a.port = std::stoi(std::string(port));
      if (a.port > 65535) return Error{"\"" + std::string(text) + "\" has an invalid port"};
    }
  }
  if (host.empty() && (a.scheme == "http" || a.scheme == "https"))
    return Error{"\"" + std::string(text) + "\" has no host"};
  a.host = lower(host);
  a.path = end == std::string_view::npos ? std::string() : std::string(rest.substr(end));
  if (a.path.empty() && (a.scheme == "http" || a.scheme == "https")) a.path = "/";
  return a;
}

std::string origin_of(std::string_view address) {
  // A failed parse and a missing host both give "". So does "localhost:5173", which reads as
  // scheme "localhost" with path "5173". A port that was given is kept, even the scheme's default
  // one.
  auto parsed = parse_web_address(address);
  if (!parsed || parsed.value().host.empty()) return {};
  const WebAddress& a = parsed.value();
  std::string origin = a.scheme + "://" + a.host;
  if (a.port >= 0) origin += ":" + std::to_string(a.port);
  return origin;
}

}  // namespace crawlwatch
