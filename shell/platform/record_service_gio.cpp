// Runs the record folder's file operations on a GIO worker thread, so an
// fsync on a slow disk never holds up the window, and answers on the main
// thread.

#include <memory>

#include "platform/background_gio.hpp"
#include "platform/platform.hpp"

namespace crawlwatch::platform {
namespace {

class BackgroundRecordService final : public RecordService {
 public:
  explicit BackgroundRecordService(RecordFolder folder) : folder_(std::move(folder)) {}

  void check_writable(std::function<void(Result<Done>)> done) override {
    in_background<Done>([f = folder_] { return f.check_writable(); }, std::move(done));
  }
  void read_copy(std::function<void(Result<CopyRead>)> done) override {
    in_background<CopyRead>([f = folder_] { return f.read_copy(std::time(nullptr)); }, std::move(done));
  }
  void write_copy(std::string text, std::function<void(Result<Done>)> done) override {
    in_background<Done>([f = folder_, text = std::move(text)] { return f.write_copy(text); }, std::move(done));
  }
  void keep_damaged(std::string text, std::function<void(Result<std::string>)> done) override {
    in_background<std::string>([f = folder_, text = std::move(text)] { return f.keep_damaged(text, std::time(nullptr)); },
                               std::move(done));
  }

 private:
  RecordFolder folder_;
};

}  // namespace

std::string data_folder(std::string_view identifier) {
  gchar* path = g_build_filename(g_get_user_data_dir(), std::string(identifier).c_str(), nullptr);
  std::string out = path;
  g_free(path);
  return out;
}

std::unique_ptr<RecordService> make_record_service(std::string_view identifier) {
  return std::make_unique<BackgroundRecordService>(RecordFolder(data_folder(identifier)));
}

}  // namespace crawlwatch::platform
