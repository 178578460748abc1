// Opens addresses with the desktop's default handler for their scheme.

#include <gio/gio.h>

#include "platform/platform.hpp"

namespace crawlwatch::platform {
namespace {

class GioUrlOpener final : public UrlOpener {
 public:
  void open(const std::string& address, std::function<void(Result<Done>)> done) override {
    // Kept on the heap because the launch finishes after open has returned. The pointer travels as
    // user data, and the unique_ptr in the callback deletes the function after its one call.
    auto* callback = new std::function<void(Result<Done>)>(std::move(done));
    g_app_info_launch_default_for_uri_async(
        address.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(Result<Done>)>> cb(static_cast<std::function<void(Result<Done>)>*>(data));
          GError* error = nullptr;
          if (g_app_info_launch_default_for_uri_finish(result, &error)) {
            (*cb)(Done{});
          } else {
            // Copies the text before g_clear_error frees the GError that holds it; the fixed
            // wording covers a failure that set no error.
            std::string message = error ? error->message : "unable to open the address";
            g_clear_error(&error);
            (*cb)(Error{message});
          }
        },
        callback);
  }
};

}  // namespace

std::unique_ptr<UrlOpener> make_url_opener() { return std::make_unique<GioUrlOpener>(); }

}  // namespace crawlwatch::platform
