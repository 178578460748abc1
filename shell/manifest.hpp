#pragma once
// The application's whole configuration, compiled in: identity, package
// information, build settings, bundle metadata, security settings and the
// one window. Nothing here is read from disk at run time.

#include <array>
#include <optional>
#include <string_view>

namespace crawlwatch {

struct WindowDefinition {
  std::string_view label;
  std::string_view page;  // key of the document in the interface bundle
  std::string_view title;
  int width, height;
  int min_width, min_height;
  bool centred, resizable, maximizable, minimizable, closable;
  bool decorations, shadow, fullscreen, maximized_at_creation;
  bool transparent, always_on_top, visible, focused;
  bool developer_tools, keyboard_zoom, scripts;
};

struct Identity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // names the per-user data and cache folders
};

struct PackageInfo {
  std::string_view name;
  std::string_view version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;  // also the executable's name
};

struct BuildSettings {
  std::string_view dev_server;  // kept as data: the executable always serves its bundle
  std::string_view frontend_dist;
};

struct SecuritySettings {
  std::optional<std::string_view> content_security_policy;  // none
  bool freeze_prototype;
  bool local_file_protocol;
  bool page_isolation;
};

struct Manifest {
  Identity identity;
  PackageInfo package;
  BuildSettings build;
  SecuritySettings security;
  std::array<std::string_view, 5> bundle_icons;
  std::array<WindowDefinition, 1> windows;
};

inline constexpr std::string_view kPageScheme = "crawlwatch";
inline constexpr std::string_view kPageOrigin = "crawlwatch://localhost";

inline constexpr Manifest kManifest{
    .identity = {"Crawlwatch Dashboard", "1.0.0", "io.crawlwatch.crawlwatch-dashboard"},
    .package = {"Crawlwatch Dashboard", "1.0.0", "Crawlwatch",
                "Dashboard unifié pour la surveillance des robots SEO/GEO",
                "crawlwatch-dashboard"},
    .build = {"http://localhost:1420/", "../dist"},
    .security = {std::nullopt, false, false, false},
    .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.ico"},
    .windows = {WindowDefinition{
        .label = "main",
        .page = "index.html",
        .title = "Crawlwatch Dashboard",
        .width = 1400, .height = 900,
        .min_width = 1000, .min_height = 700,
        .centred = true, .resizable = true, .maximizable = true,
        .minimizable = true, .closable = true,
        .decorations = true, .shadow = true, .fullscreen = false,
        .maximized_at_creation = false, .transparent = false,
        .always_on_top = false, .visible = true, .focused = true,
        .developer_tools = false, .keyboard_zoom = false, .scripts = true,
    }},
};

}  // namespace crawlwatch
