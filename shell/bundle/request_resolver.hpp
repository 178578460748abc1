#pragma once
// Answers a request on the page's private scheme from the bundle table. Pure:
// no platform code, so every path rule is testable without a window.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bundle.hpp"

namespace crawlwatch {

// Leaves new bytes uninitialised: the decoder overwrites every one of them,
// and zero-filling the script first cost as much as decoding it.
template <typename T>
struct NoInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = NoInitAllocator<U>;
  };
  NoInitAllocator() = default;
  template <typename U>
  NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using ByteBuffer = std::vector<unsigned char, NoInitAllocator<unsigned char>>;

struct ServedResponse {
  int status = 200;
  std::string media_type;
  ByteBuffer body;
  std::string entry_key;  // the bundle entry served, empty on failure
};

// Strips query and fragment, removes one trailing "/", percent-decodes
// (invalid UTF-8 becomes U+FFFD) and removes one leading "/".
std::string normalise_request_path(std::string_view path);

ServedResponse serve_request(const BundleTable& table, std::string_view path);

}  // namespace crawlwatch
