#pragma once
// The interface bundle: the built front end, compressed with brotli and
// compiled into the executable by the packer at build time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace crawlwatch {

struct BundleEntry {
  std::string_view key;  // absolute path with "/" separators, e.g. "/index.html"
  const unsigned char* data;  // brotli stream
  size_t size;
  size_t served_size;  // bytes once decompressed, so the answer is allocated once
};

struct BundleTable {
  std::span<const BundleEntry> entries;
  // Perfect hash: slot = hash(seed, key) % slots.size(); each slot holds an
  // entry index or -1.
  uint32_t seed;
  std::span<const int16_t> slots;
  // Content-security hash sources of the script ("'sha256-…'"), kept for a
  // policy that the application does not set.
  std::span<const std::string_view> global_hashes;
};

// FNV-1a over the key, mixed with the seed; shared by the packer and lookups.
constexpr uint32_t bundle_hash(uint32_t seed, std::string_view key) {
  uint32_t h = 2166136261u ^ seed;
  for (unsigned char c : key) {
    h ^= c;
    h *= 16777619u;
  }
  h ^= h >> 15;
  return h;
}

const BundleEntry* find_entry(const BundleTable& table, std::string_view key);

// The table generated from the front end at build time.
const BundleTable& embedded_bundle();

}  // namespace crawlwatch
