#pragma once
// One running program per data folder, even where no session bus can make
// the application unique: the first instance holds an advisory lock on a
// file in the data folder for as long as it runs, and a second one that
// cannot take it ends before it opens any storage. The lock goes with the
// process, so a crash never leaves it behind.

#include <string>

#include "result.hpp"

namespace crawlwatch {

inline constexpr const char* kInstanceLockName = "instance.lock";

class InstanceLock {
 public:
  // The lock in `folder` (created, private, when missing). The error says in
  // plain French why the program cannot run: another instance holds the
  // lock, or the folder cannot hold one.
  static Result<InstanceLock> take(const std::string& folder);
  // True when the error of take() means another instance is running.
  static bool held_elsewhere(const std::string& error);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  InstanceLock(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

inline constexpr const char* kAlreadyRunning = "Crawlwatch Dashboard est déjà ouvert sur ce bureau.";

}  // namespace crawlwatch
