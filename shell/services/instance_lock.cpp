/*
 * Holds an exclusive flock on a file in the data folder for as long as the InstanceLock owning the
 * descriptor lives. take() creates folder and file when missing and never waits for the lock. A
 * lock held elsewhere is recognised by its error text, so take() and held_elsewhere() must share
 * kAlreadyRunning.
 */
#include "services/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace crawlwatch {
namespace {

// mkdir -p with private folders.
bool make_folders(const std::string& folder) {
  if (folder.empty()) return false;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0 && !make_folders(folder.substr(0, slash))) return false;
  // Another instance may create the folder after the stat above, hence EEXIST counts as success.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

Result<InstanceLock> InstanceLock::take(const std::string& folder) {
  if (!make_folders(folder)) return Error{"Le dossier de données « " + folder + " » ne peut pas être créé."};
  const std::string path = folder + "/" + kInstanceLockName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Error{"Le fichier de verrou « " + path + " » ne peut pas être ouvert."};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close() may change errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Error{kAlreadyRunning};
    return Error{"Le fichier de verrou « " + path + " » ne peut pas être verrouillé."};
  }
  return InstanceLock(fd);
}

bool InstanceLock::held_elsewhere(const std::string& error) { return error == kAlreadyRunning; }

// The source keeps -1, so one destructor alone closes the descriptor.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace crawlwatch
