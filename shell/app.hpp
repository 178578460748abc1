#pragma once

namespace crawlwatch {

// The start-up sequence: registers the host services, builds the context on
// the start-up thread, builds the application and runs its event loop until
// the last window closes. Never returns; ends the process with status 0, or
// 101 after a fatal start-up failure. The only flag is --automation, which
// lets a WebDriver client control the window.
[[noreturn]] void run(int argc, char** argv);

}  // namespace crawlwatch
