#pragma once
// The platform back end's interface. This header names no toolkit type, so
// the rest of the shell stays free of GTK, WebKit and libsecret; a back end
// for another desktop implements these same functions.

#include <memory>
#include <string>
#include <string_view>

#include "context.hpp"
#include "services/host_bridge.hpp"
#include "services/save_file.hpp"
#include "services/services.hpp"

namespace crawlwatch::platform {

struct LaunchOptions {
  bool automation = false;  // let a WebDriver client drive the window
  // With automation only: the folder where exports go instead of asking
  // through the save dialog, which a WebDriver client cannot answer.
  std::string save_answer_folder;
  // What an exported file's mode is: the user's umask applied to 0666. The
  // program itself runs with umask 077, so its own data stays private.
  unsigned export_mode = 0644;
};

std::unique_ptr<UrlOpener> make_url_opener();
std::unique_ptr<CredentialStore> make_credential_store();
// The application's data folder ($XDG_DATA_HOME/<identifier>), which also
// holds the web view's storage, and the service keeping our record copy there.
std::string data_folder(std::string_view identifier);
std::unique_ptr<RecordService> make_record_service(std::string_view identifier);
// The desktop's save dialog for exports.
std::unique_ptr<SaveService> make_save_service(const LaunchOptions& options);

// Builds the event loop, the menu and the manifest's windows, runs the loop
// until the last window closes and returns the exit status. An error means
// the application could not be built.
Result<int> run_application(const AppContext& context, HostBridge& bridge, const LaunchOptions& options);

}  // namespace crawlwatch::platform
