// Work run on a GIO worker thread, its answer given back on the main thread,
// so that file writes (an fsync on a slow disk) never hold up the window.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>

#include "result.hpp"

namespace crawlwatch::platform {

namespace background_detail {

struct Job {
  std::function<void()> work;   // runs on the worker thread
  std::function<void()> reply;  // runs on the main thread afterwards
};

inline void run_job(std::unique_ptr<Job> job) {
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

}  // namespace background_detail

/** Runs `work` on a worker thread, then `done` with its result on the main thread. */
template <typename T>
void in_background(std::function<Result<T>()> work, std::function<void(Result<T>)> done) {
  auto result = std::make_shared<std::optional<Result<T>>>();
  auto job = std::make_unique<background_detail::Job>();
  job->work = [work = std::move(work), result] { result->emplace(work()); };
  job->reply = [done = std::move(done), result] { done(std::move(**result)); };
  background_detail::run_job(std::move(job));
}

}  // namespace crawlwatch::platform
