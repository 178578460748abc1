#pragma once
#include <string_view>

#include "result.hpp"

namespace crawlwatch {

struct SemVer {
  unsigned long major = 0, minor = 0, patch = 0;
  std::string pre_release;  // after "-", empty when absent
  std::string build;        // after "+", empty when absent
};

// Parses "MAJOR.MINOR.PATCH[-pre][+build]" with no leading zeros.
Result<SemVer> parse_semver(std::string_view text);

}  // namespace crawlwatch
