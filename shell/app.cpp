#include "app.hpp"

#include "manifest.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/platform.hpp"
#include "services/host_bridge.hpp"
#include "startup.hpp"

namespace crawlwatch {

void run(int argc, char** argv) {
  // Everything the program and its web view create (the data folder, the
  // local-storage files, caches) is for this user alone; exported files keep
  // the mode the user's own umask gives.
  const mode_t user_umask = ::umask(077);
  platform::LaunchOptions options;
  options.export_mode = 0666 & ~static_cast<unsigned>(user_umask);
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  // Read only with the automation flag, so a variable left in a user's
  // environment can never make exports skip the dialog.
  if (const char* folder = std::getenv("CRAWLWATCH_AUTOMATION_SAVE_FOLDER"); options.automation && folder)
    options.save_answer_folder = folder;

  // Host services, in their order: the URL opener, then the HTTP request
  // service (which has no allowed address and so needs no back end). The
  // credential store is our own addition, reached by the same bridge.
  std::unique_ptr<UrlOpener> opener = platform::make_url_opener();
  std::unique_ptr<CredentialStore> credentials = platform::make_credential_store();
  std::unique_ptr<RecordService> records = platform::make_record_service(kManifest.identity.identifier);
  std::unique_ptr<SaveService> saver = platform::make_save_service(options);
  HostBridge bridge(*opener, *credentials, *records, *saver);

  StartupPlan plan;
  plan.build_context = [] { return build_context(); };
  plan.build_and_run = [&](AppContext context) { return platform::run_application(context, bridge, options); };
  std::exit(start(plan));
}

}  // namespace crawlwatch
