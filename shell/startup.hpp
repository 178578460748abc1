#pragma once
// The start-up sequence: build the context on a thread with a large stack,
// then hand it to the platform, which builds the app and runs its loop.

#include <cstddef>
#include <functional>
#include <optional>
#include <source_location>
#include <string_view>

#include "context.hpp"

namespace crawlwatch {

inline constexpr size_t kStartupStackSize = 8u * 1024u * 1024u;

struct StartupPlan {
  size_t stack_size = kStartupStackSize;
  std::function<Result<AppContext>()> build_context;
  // Builds the application and runs it to its end; an error means it could
  // not be built.
  std::function<Result<int>(AppContext)> build_and_run;
};

// Writes the message and where it came from to standard error and ends the
// process with status 101.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// Runs `build` on a new thread with the given stack size and waits for it.
// Returns false (and leaves `out` alone) when the thread cannot be created.
bool run_on_startup_thread(size_t stack_size, const std::function<Result<AppContext>()>& build,
                           std::optional<Result<AppContext>>& out);

// Runs the plan; returns the exit status of a normal end, never returns after
// a fatal failure.
int start(const StartupPlan& plan);

}  // namespace crawlwatch
