/*
 * Checks a version text and splits it into its parts, cutting the optional suffixes off the end
 * first. What remains must be exactly three numbers separated by dots. A part that fails its check
 * ends the parse with an Error quoting the whole text.
 */
#include "semver.hpp"

#include <cctype>
#include <string>

namespace crawlwatch {
namespace {

bool parse_number(std::string_view part, unsigned long& out) {
  // Eighteen digits at most keep n from overflowing a 64-bit unsigned long.
  if (part.empty() || part.size() > 18) return false;
  // A lone "0" passes, "01" does not.
  if (part.size() > 1 && part[0] == '0') return false;
  unsigned long n = 0;
  for (char c : part) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  out = n;
  return true;
}

bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t dot = text.find('.', start);
    std::string_view id = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // Catches "a..b" and also "a.", where start equals the length and substr gives an empty piece.
    if (id.empty()) return false;
    for (char c : id)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  std::string_view core = text;
  // The build part goes first because it may contain '-': "1.2.3+a-b" has build "a-b" and no
  // pre-release.
  if (size_t plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    if (!valid_identifiers(v.build)) return Error{"invalid build metadata in version \"" + std::string(text) + "\""};
    core = core.substr(0, plus);
  }
  if (size_t dash = core.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(core.substr(dash + 1));
    if (!valid_identifiers(v.pre_release)) return Error{"invalid pre-release in version \"" + std::string(text) + "\""};
    core = core.substr(0, dash);
  }
  size_t d1 = core.find('.');
  size_t d2 = d1 == std::string_view::npos ? d1 : core.find('.', d1 + 1);
  if (d2 == std::string_view::npos || core.find('.', d2 + 1) != std::string_view::npos ||
      !parse_number(core.substr(0, d1), v.major) ||
      !parse_number(core.substr(d1 + 1, d2 - d1 - 1), v.minor) ||
      !parse_number(core.substr(d2 + 1), v.patch))
    return Error{"\"" + std::string(text) + "\" is not a semantic version (MAJOR.MINOR.PATCH)"};
  return v;
}

}  // namespace crawlwatch
