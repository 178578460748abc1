/*
 * Builds the application context on a thread of its own, waits for it, then runs the application
 * on the calling thread. The context travels through an optional that start may read only once
 * run_on_startup_thread has returned true. A failure at any step ends the process with status 101
 * instead of returning.
 */
#include "startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace crawlwatch {
namespace {

struct ThreadJob {
  const std::function<Result<AppContext>()>* build;
  std::optional<Result<AppContext>>* out;
};

void* startup_thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  job->out->emplace((*job->build)());
  return nullptr;
}

}  // namespace

void fatal(std::string_view message, std::source_location where) {
  std::fprintf(stderr, "%.*s (at %s:%u)\n", static_cast<int>(message.size()), message.data(),
               where.file_name(), static_cast<unsigned>(where.line()));
  // std::_Exit runs no destructors or exit handlers and need not flush streams, so the message is
  // pushed out first.
  std::fflush(stderr);
  std::_Exit(101);
}

bool run_on_startup_thread(size_t stack_size, const std::function<Result<AppContext>()>& build,
                           std::optional<Result<AppContext>>& out) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool created = false;
  pthread_t thread;
  // The job sits on this stack and points at the caller's objects; the join below keeps them alive
  // for as long as the thread uses them.
  ThreadJob job{&build, &out};
  // A stack size the system refuses leaves created false, just as a failed pthread_create does.
  if (pthread_attr_setstacksize(&attr, stack_size) == 0)
    created = pthread_create(&thread, &attr, startup_thread_main, &job) == 0;
  pthread_attr_destroy(&attr);
  if (created) {
#ifdef __linux__
    pthread_setname_np(thread, "startup");
#endif
    pthread_join(thread, nullptr);
  }
  return created;
}

int start(const StartupPlan& plan) {
  std::optional<Result<AppContext>> context;
  if (!run_on_startup_thread(plan.stack_size, plan.build_context, context))
    fatal("unable to create thread with 8MiB stack");
  if (!context->ok()) {
    std::fprintf(stderr, "building the application context failed: %s\n", context->error().c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
  Result<int> ran = plan.build_and_run(std::move(context->value()));
  if (!ran) fatal("error while running the Crawlwatch Dashboard application: " + ran.error());
  return ran.value();
}

}  // namespace crawlwatch
