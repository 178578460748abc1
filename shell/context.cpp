/*
 * Assembles the application context from a manifest, stopping at the first value that does not
 * parse. The bundle table is held by address, not copied, so it must live as long as any context
 * that points to it.
 */
#include "context.hpp"

#include <string>

namespace crawlwatch {

Result<AppContext> build_context(const Manifest& manifest) {
  auto version = parse_semver(manifest.package.version);
  if (!version) return Error{"invalid package version: " + version.error()};
  auto dev_server = parse_web_address(manifest.build.dev_server);
  if (!dev_server) return Error{"invalid development server address: " + dev_server.error()};
  AppContext context{
      .manifest = manifest,
      .version = version.value(),
      .dev_server = dev_server.value(),
      .bundle = &embedded_bundle(),
      .default_icon = embedded_window_icon(),
      .permissions = permission_table(),
  };
  return context;
}

}  // namespace crawlwatch
