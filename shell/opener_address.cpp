/*
 * Turns raw text into a normalised http, https, mailto or tel address, or into an error with a
 * French message. The text is cleaned first, then scheme, fragment and query are cut off in that
 * order. Web addresses are further split into user info, host, port and path, while the other two
 * schemes keep their body in one piece. The parts are held as views into the cleaned string, which
 * must therefore outlive them. The result is put together from left to right, and the first part
 * that fails ends the work.
 */
#include "opener_address.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace crawlwatch {
namespace {

// ---- percent-encode sets of the URL Standard -------------------------------

bool in_c0_control_set(unsigned char c) { return c < 0x20 || c > 0x7e; }
bool in_fragment_set(unsigned char c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool in_query_set(unsigned char c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
// The apostrophe is encoded in web queries only; mailto and tel queries keep it.
bool in_special_query_set(unsigned char c) { return in_query_set(c) || c == '\''; }
bool in_path_set(unsigned char c) {
  return in_query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}
// Adds the characters that delimit an authority, so an "@" inside a user name is written "%40" and
// cannot be read as the end of the user info.
bool in_userinfo_set(unsigned char c) {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' || c == '\\' ||
         c == ']' || c == '|';
}

// Works byte by byte, so "é" (C3 A9) becomes "%C3%A9". None of the sets holds "%", so an escape
// already present passes unchanged and "%20" does not turn into "%2520".
template <typename Set>
std::string encode(std::string_view text, Set in_set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (in_set(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  // Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 character stay
  // intact.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Leading and trailing C0 controls and spaces go, and so does every tab and
// line break inside, exactly as the URL parser does before anything else.
std::string clean_input(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  for (char c : text.substr(begin, end - begin))
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

// ---- hosts -------------------------------------------------------------------

std::vector<std::string_view> split(std::string_view text, char separator) {
  // There is at least one part, even for empty text, and empty parts are kept: "/a//b" gives "",
  // "a", "" and "b". The views point into the caller's text.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// The prefix picks the base: "0x7f" is 127, "010" is octal 8, and "08" fails because 8 is no octal
// digit. A bare "0x" counts as 0.
std::optional<uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : part) {
    int digit = hex_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    // Checked after each digit, which keeps the value near 40 bits, so the next multiplication by
    // at most 16 cannot overflow 64 bits.
    if (value > 0xffffffffull * 256) return std::nullopt;  // far past any valid address
  }
  return value;
}

std::vector<std::string_view> labels_of(std::string_view host) {
  std::vector<std::string_view> parts = split(host, '.');
  // One trailing dot is allowed, so "127.0.0.1." has four labels, not five. The size test leaves
  // at least one label, which callers of back() rely on.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

// The last label alone decides whether a host must be an IPv4 address. "example.1" is thus sent to
// parse_ipv4() and refused there, rather than kept as a name.
bool ends_in_a_number(std::string_view host) {
  std::string_view last = labels_of(host).back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         std::all_of(last.begin() + 2, last.end(), [](char c) { return hex_value(c) >= 0; });
}

Result<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts = labels_of(host);
  if (parts.size() > 4) return Error{"adresse IPv4 invalide"};
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    auto n = ipv4_number(part);
    if (!n) return Error{"adresse IPv4 invalide"};
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return Error{"adresse IPv4 invalide"};
  const uint64_t limit = uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return Error{"adresse IPv4 invalide"};
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

bool forbidden_domain_code_point(unsigned char c) {
  return c <= 0x20 || c == 0x7f || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' || c == '>' ||
         c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
}

Result<std::string> parse_host(std::string_view input) {
  if (input.empty()) return Error{"adresse sans hôte"};
  if (input.front() == '[') {
    // An IPv6 literal: checked for its alphabet and kept in lower case.
    if (input.back() != ']' || input.size() < 4) return Error{"adresse IPv6 invalide"};
    std::string_view inner = input.substr(1, input.size() - 2);
    if (!std::all_of(inner.begin(), inner.end(), [](char c) { return hex_value(c) >= 0 || c == ':' || c == '.'; }))
      return Error{"adresse IPv6 invalide"};
    return ascii_lower(input);
  }
  // Decoded before any check, so the rules below see the real characters: "%3127.1" is handled as
  // "127.1", and "a%2Fb" is refused for its slash.
  std::string decoded = percent_decode(input);
  // Escapes can produce any byte, and the conversion below needs valid UTF-8.
  if (!g_utf8_validate(decoded.data(), static_cast<gssize>(decoded.size()), nullptr))
    return Error{"nom d’hôte invalide"};
  std::string ascii;
  if (std::all_of(decoded.begin(), decoded.end(), [](unsigned char c) { return c < 0x80; })) {
    ascii = ascii_lower(decoded);
  } else {
    // International names in their ASCII (punycode) form, after the same
    // compatibility mapping browsers apply (so "ℓ" is "l" and full-width
    // digits and dots are plain ones).
    gchar* converted = g_hostname_to_ascii(decoded.c_str());
    if (!converted) return Error{"nom d’hôte invalide"};
    ascii = ascii_lower(converted);
    // The converted string belongs to the caller; ascii_lower() has already copied it.
    g_free(converted);
  }
  if (ascii.empty()) return Error{"adresse sans hôte"};
  if (std::any_of(ascii.begin(), ascii.end(), [](unsigned char c) { return forbidden_domain_code_point(c); }))
    return Error{"nom d’hôte invalide"};
  // Tested on the mapped form, so an address typed in full-width digits is also reduced to plain
  // dotted IPv4.
  if (ends_in_a_number(ascii)) return parse_ipv4(ascii);
  return ascii;
}

// ---- paths ---------------------------------------------------------------------

bool is_single_dot(std::string_view s) { return s == "." || ascii_lower(s) == "%2e"; }
// The encoded spellings count as well, so "%2e%2e" climbs one level just as ".." does.
bool is_double_dot(std::string_view s) {
  std::string l = ascii_lower(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Resolves dot segments while it encodes: "/a/b/../c" becomes "/a/c". A dot segment at the end
// leaves an empty segment, so "/a/b/.." keeps its closing slash as "/a/".
std::string serialise_special_path(std::string_view path) {
  std::vector<std::string> segments;
  std::string normalised(path);
  std::replace(normalised.begin(), normalised.end(), '\\', '/');
  std::vector<std::string_view> parts = split(normalised, '/');
  // The path starts with "/", so the first part is empty.
  for (size_t i = 1; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (is_double_dot(parts[i])) {
      // A ".." at the root has nothing to remove and is dropped.
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_single_dot(parts[i])) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(encode(parts[i], in_path_set));
    }
  }
  std::string out;
  for (const std::string& s : segments) out += "/" + s;
  return out.empty() ? "/" : out;
}

// mailto: parameters that make a mail program attach a local file.
bool asks_to_attach(std::string_view parameter) {
  // The name is decoded and lowered first, so "%41ttach=x" is recognised too. Without "=" the
  // whole parameter is taken as the name.
  std::string name = ascii_lower(percent_decode(parameter.substr(0, parameter.find('='))));
  return name.find("attach") != std::string::npos;
}

// Rebuilds the query from the parameters that remain: "subject=a&attach=f&&body=b" becomes
// "subject=a&body=b", with empty parameters dropped as well.
std::string without_attachments(std::string_view query) {
  std::string out;
  for (std::string_view parameter : split(query, '&')) {
    if (parameter.empty() || asks_to_attach(parameter)) continue;
    if (!out.empty()) out += '&';
    out += parameter;
  }
  return out;
}

}  // namespace

Result<std::string> opener_address(std::string_view raw) {
  const std::string text = clean_input(raw);
  size_t colon = text.find(':');
  // The order matters: once the first two tests have passed, the text is not empty and text[0] can
  // be read.
  if (colon == std::string::npos || colon == 0 || !is_alpha(static_cast<unsigned char>(text[0])) ||
      !std::all_of(text.begin(), text.begin() + static_cast<long>(colon), [](unsigned char c) {
        return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
      }))
    return Error{"adresse invalide"};
  const std::string scheme = ascii_lower(std::string_view(text).substr(0, colon));
  const bool special = scheme == "http" || scheme == "https";
  // A closed list: any other scheme, such as file: or javascript:, is refused here.
  if (!special && scheme != "mailto" && scheme != "tel")
    return Error{"le schéma « " + scheme + ": » n’est pas ouvert par l’application"};

  std::string_view rest = std::string_view(text).substr(colon + 1);
  std::string_view fragment, query;
  bool has_fragment = false, has_query = false;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    has_fragment = true;
  }
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
    has_query = true;
  }

  std::string out = scheme + ":";
  if (special) {
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    size_t end = rest.find_first_of("/\\");
    std::string_view authority = rest.substr(0, end);
    std::string_view path = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    std::string userinfo;
    // The last "@" ends the user info: in "a@b@host" the host is "host" and the user name is
    // written "a%40b".
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view credentials = authority.substr(0, at);
      authority = authority.substr(at + 1);
      size_t sep = credentials.find(':');
      userinfo = encode(credentials.substr(0, sep), in_userinfo_set);
      // An empty password loses its colon, so "u:@host" becomes "u@host".
      if (sep != std::string_view::npos && sep + 1 < credentials.size())
        userinfo += ":" + encode(credentials.substr(sep + 1), in_userinfo_set);
      if (!userinfo.empty()) userinfo += "@";
    }
    std::string_view host_text = authority, port_text;
    // A colon starts the port only when no "]" follows it. The colons inside "[::1]" are left
    // alone, while "[::1]:8080" is split after the bracket.
    if (size_t pc = authority.rfind(':'); pc != std::string_view::npos && authority.find(']', pc) == std::string_view::npos) {
      host_text = authority.substr(0, pc);
      port_text = authority.substr(pc + 1);
    }
    Result<std::string> host = parse_host(host_text);
    if (!host) return host;
    std::string port;
    if (!port_text.empty()) {
      // At most five digits reach stoi, so it cannot overflow; 65536 to 99999 are caught by the
      // next test.
      if (port_text.size() > 5 || !std::all_of(port_text.begin(), port_text.end(), is_digit))
        return Error{"port invalide"};
      int number = std::stoi(std::string(port_text));
      if (number > 65535) return Error{"port invalide"};
      // The scheme's default port is left out, and to_string() drops leading zeros: "08080"
      // becomes "8080".
      if (!((scheme == "http" && number == 80) || (scheme == "https" && number == 443)))
        port = ":" + std::to_string(number);
    }
    out += "//" + userinfo + host.value() + port + serialise_special_path(path);
    if (has_query) out += "?" + encode(query, in_special_query_set);
  } else {
    // The query is already cut off here, so "mailto:?subject=x" counts as empty too.
    if (rest.empty()) return Error{"adresse vide"};
    out += encode(rest, in_c0_control_set);
    std::string kept(query);
    if (scheme == "mailto") kept = without_attachments(query);
    // If attachments were the only parameters, the "?" goes with them: "mailto:a@b?attach=f"
    // becomes "mailto:a@b". A tel query keeps its "?" even when empty.
    if (has_query && !(scheme == "mailto" && kept.empty())) out += "?" + encode(kept, in_query_set);
  }
  if (has_fragment) out += "#" + encode(fragment, in_fragment_set);
  return out;
}

}  // namespace crawlwatch
