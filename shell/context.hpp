#pragma once
// The application context: everything the platform needs to build the app,
// assembled once on the start-up thread and handed over by value.

#include <span>

#include "bundle/bundle.hpp"
#include "manifest.hpp"
#include "permissions.hpp"
#include "result.hpp"
#include "semver.hpp"
#include "web_address.hpp"

namespace crawlwatch {

struct WindowIcon {
  int width = 0, height = 0;
  std::span<const unsigned char> rgba;  // 8-bit RGBA, row after row
};

struct AppContext {
  Manifest manifest;
  SemVer version;
  WebAddress dev_server;
  const BundleTable* bundle = nullptr;
  WindowIcon default_icon;
  std::span<const PermissionEntry> permissions;
};

// Builds the context from compiled-in data; fails when the version or the
// development-server address does not parse.
Result<AppContext> build_context(const Manifest& manifest = kManifest);

// The default window icon, decoded from icons/32x32.png at build time.
WindowIcon embedded_window_icon();

}  // namespace crawlwatch
