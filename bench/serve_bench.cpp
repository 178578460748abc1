// Times the shell's answer to each request for a bundle entry, decompression
// included: serve_request() is what the private scheme's handler runs on the
// main thread for every page request, so its cost is paid before first paint.
//
//   serve-bench [iterations]     prints one JSON object per entry

#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bundle/bundle.hpp"
#include "bundle/request_resolver.hpp"

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The brotli decode alone, one shot into a buffer of the right size: the floor
// under serve_request(), which also resolves the path and grows its body.
double decode_only_us(const crawlwatch::BundleEntry& entry, size_t served, int iterations) {
  std::vector<uint8_t> out(served);
  std::vector<double> micros;
  for (int i = 0; i < iterations; ++i) {
    size_t size = out.size();
    const auto start = std::chrono::steady_clock::now();
    BrotliDecoderDecompress(entry.size, entry.data, &size, out.data());
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  return median(micros);
}

// Keeps the optimiser from dropping a call whose result is otherwise unused.
volatile size_t g_sink = 0;

}  // namespace

int main(int argc, char** argv) {
  int iterations = argc > 1 ? std::atoi(argv[1]) : 200;
  iterations = std::clamp(iterations, 5, 100000);
  const crawlwatch::BundleTable& table = crawlwatch::embedded_bundle();
  int failures = 0;
  for (const crawlwatch::BundleEntry& entry : table.entries) {
    const std::string path(entry.key);
    // One untimed call brings the entry's pages and the allocator up to speed.
    crawlwatch::ServedResponse first = crawlwatch::serve_request(table, path);
    if (first.status != 200 || first.entry_key != path) {
      std::fprintf(stderr, "%s: served status %d from \"%s\"\n", path.c_str(), first.status, first.entry_key.c_str());
      ++failures;
      continue;
    }
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(iterations));
    for (int i = 0; i < iterations; ++i) {
      const auto start = std::chrono::steady_clock::now();
      crawlwatch::ServedResponse response = crawlwatch::serve_request(table, path);
      const auto end = std::chrono::steady_clock::now();
      g_sink = g_sink + response.body.size();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    const auto [lo, hi] = std::minmax_element(micros.begin(), micros.end());
    std::printf(
        "{\"path\":\"%s\",\"media_type\":\"%s\",\"stored_bytes\":%zu,\"served_bytes\":%zu,"
        "\"iterations\":%d,\"median_us\":%.1f,\"min_us\":%.1f,\"max_us\":%.1f,\"decode_only_us\":%.1f}\n",
        path.c_str(), first.media_type.c_str(), entry.size, first.body.size(), iterations, median(micros), *lo, *hi,
        decode_only_us(entry, first.body.size(), iterations));
  }
  return failures == 0 ? 0 : 1;
}
