// The save service: the desktop's own save dialog (GtkFileChooserNative,
// which goes through the file-chooser portal when there is one), shown
// without waiting for it, and the bytes written on a worker thread once the
// user has chosen.

#include <gtk/gtk.h>

#include <memory>

#include "platform/background_gio.hpp"
#include "platform/platform.hpp"
#include "services/record_folder.hpp"

namespace crawlwatch::platform {
namespace {

// Written through a temporary file beside the target and renamed over it, so
// an earlier file the user chose to replace is never left half-written.
void write_in_background(std::string path, std::vector<unsigned char> bytes, unsigned mode,
                         std::function<void(Result<SaveOutcome>)> done) {
  auto shared = std::make_shared<std::vector<unsigned char>>(std::move(bytes));
  in_background<Done>(
      [path, shared, mode]() -> Result<Done> {
        const std::string_view text(reinterpret_cast<const char*>(shared->data()), shared->size());
        return write_file_atomically(path, text, mode);
      },
      [path, done = std::move(done)](Result<Done> written) {
        if (written) done(SaveOutcome(path));
        else done(Error{written.error()});
      });
}

struct Pending {
  std::function<void(Result<SaveOutcome>)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  gchar* path = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  g_object_unref(dialog);
  if (!path) {
    pending->done(SaveOutcome());
    return;
  }
  std::string chosen(path);
  g_free(path);
  pending->done(SaveOutcome(std::move(chosen)));
}

class DialogSaveService final : public SaveService {
 public:
  DialogSaveService(std::string answer_folder, unsigned mode) : answer_folder_(std::move(answer_folder)), mode_(mode) {}

  void save(std::string suggested_name, std::vector<unsigned char> bytes,
            std::function<void(Result<SaveOutcome>)> done) override {
    auto shared = std::make_shared<std::vector<unsigned char>>(std::move(bytes));
    choose(std::move(suggested_name), [shared, mode = mode_, done = std::move(done)](Result<SaveOutcome> chosen) {
      if (!chosen || !chosen.value()) return done(chosen);
      write_in_background(*chosen.value(), std::move(*shared), mode, done);
    });
  }

  void choose(std::string suggested_name, std::function<void(Result<SaveOutcome>)> done) override {
    if (!answer_folder_.empty()) {
      // End-to-end tests only (see LaunchOptions): the folder stands in for
      // the user's choice, the name is the one the dialog would offer.
      done(SaveOutcome(answer_folder_ + "/" + suggested_name));
      return;
    }
    GApplication* app = g_application_get_default();
    GtkWindow* parent = app ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new("Exporter", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Enregistrer", "_Annuler");
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    // The documents folder, else the home folder: never the program's
    // working folder, which is GTK's own default.
    const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    gtk_file_chooser_set_current_folder(
        files, documents && g_file_test(documents, G_FILE_TEST_IS_DIR) ? documents : g_get_home_dir());
    gtk_file_chooser_set_current_name(files, suggested_name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* pending = new Pending{std::move(done)};
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), pending);
    // Returns at once; the answer comes through "response".
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

  unsigned file_mode() const override { return mode_; }

  void in_background(std::function<Result<Done>()> work, std::function<void(Result<Done>)> done) override {
    platform::in_background<Done>(std::move(work), std::move(done));
  }

 private:
  std::string answer_folder_;
  unsigned mode_;
};

}  // namespace

std::unique_ptr<SaveService> make_save_service(const LaunchOptions& options) {
  return std::make_unique<DialogSaveService>(options.automation ? options.save_answer_folder : std::string(),
                                             options.export_mode);
}

}  // namespace crawlwatch::platform
