/*
 * Finds an entry with one hash probe.
 */
#include "bundle.hpp"

namespace crawlwatch {

const BundleEntry* find_entry(const BundleTable& table, std::string_view key) {
  if (table.slots.empty()) return nullptr;
  int16_t index = table.slots[bundle_hash(table.seed, key) % table.slots.size()];
  if (index < 0) return nullptr;
  const BundleEntry& entry = table.entries[static_cast<size_t>(index)];
  // An unknown key still hashes to some slot, so the stored key decides.
  return entry.key == key ? &entry : nullptr;
}

}  // namespace crawlwatch
