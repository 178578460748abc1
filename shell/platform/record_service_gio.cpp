// Runs the record folder's file operations on a GIO worker thread, so an
// fsync on a slow disk never holds up the window, and answers on the main
// thread.

#include <gio/gio.h>

#include <memory>

#include "platform/platform.hpp"

namespace crawlwatch::platform {
namespace {

struct Job {
  std::function<void()> work;   // runs on the worker thread
  std::function<void()> reply;  // runs on the main thread afterwards
};

void run_job(std::unique_ptr<Job> job) {
  GTask* task = g_task_new(nullptr, nullptr,
                           [](GObject*, GAsyncResult* result, gpointer) {
                             auto* finished = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
                             finished->reply();
                           },
                           nullptr);
  g_task_set_task_data(task, job.release(), [](gpointer data) { delete static_cast<Job*>(data); });
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    static_cast<Job*>(data)->work();
    g_task_return_boolean(t, TRUE);
  });
  g_object_unref(task);
}

template <typename T>
void in_background(std::function<Result<T>()> work, std::function<void(Result<T>)> done) {
  auto result = std::make_shared<std::optional<Result<T>>>();
  auto job = std::make_unique<Job>();
  job->work = [work = std::move(work), result] { result->emplace(work()); };
  job->reply = [done = std::move(done), result] { done(std::move(**result)); };
  run_job(std::move(job));
}

class BackgroundRecordService final : public RecordService {
 public:
  explicit BackgroundRecordService(RecordFolder folder) : folder_(std::move(folder)) {}

  void check_writable(std::function<void(Result<Done>)> done) override {
    in_background<Done>([f = folder_] { return f.check_writable(); }, std::move(done));
  }
  void read_copy(std::function<void(Result<std::optional<std::string>>)> done) override {
    in_background<std::optional<std::string>>([f = folder_] { return f.read_copy(); }, std::move(done));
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
