/*
 * Reads, writes and sets aside the record's files in the data folder. Writes go through
 * PartialFile: create() opens a temporary file beside the target, append() fills it, and commit()
 * flushes it and renames it over the target, so a reader finds either the old content or the whole
 * new one. Files that cannot be used are renamed under a dated name instead of being deleted.
 * System failures become French messages through file_error(), which needs the errno of the call
 * that failed, before another call changes it.
 */
#include "services/record_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace crawlwatch {
namespace {

std::string reason(int error) {
  switch (error) {
    case ENOSPC: return "le disque est plein";
    case EDQUOT: return "le quota du disque est atteint";
    case EACCES:
    case EPERM: return "accès refusé";
    case EROFS: return "le disque est en lecture seule";
    case ENOTDIR: return "un fichier occupe la place d’un dossier";
    case EISDIR: return "un dossier occupe la place du fichier";
    case ELOOP: return "le chemin passe par un lien symbolique";
    case ENOENT: return "le dossier n’existe pas";
    case ENAMETOOLONG: return "le nom est trop long";
    case EIO: return "erreur de lecture ou d’écriture du disque";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case EEXIST: return "le fichier existe déjà";
    case EFBIG: return "le fichier est trop grand";
    // The system's own texts are English: the number lets whoever investigates look it up.
    default: return "erreur du système (code " + std::to_string(error) + ")";
  }
}

// With ENOSPC and the path /a/b this gives: Impossible d’écrire « /a/b » : le disque est plein.
Error file_error(const std::string& what, const std::string& path, int error) {
  return Error{what + " « " + path + " » : " + reason(error)};
}

// Closes its descriptor at the end of the scope. It may hold a negative one, so the result of a
// failed open can be wrapped first and tested through get().
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// write() may take only part of the text, so the loop drops what was taken and goes on. On failure
// errno is left for the caller, and part of the text may already be in the file.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/" and "/a/b" gives "/a".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p, reporting the first part that is in the way.
Result<Done> make_folders(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Done{};
    return file_error("Le dossier de données", folder, ENOTDIR);
  }
  if (errno == ENOTDIR) return file_error("Le dossier de données", folder, ENOTDIR);
  std::string parent = folder_of(folder);
  // The recursion ends at "/" or ".", which are their own parents.
  if (parent != folder) {
    Result<Done> up = make_folders(parent);
    if (!up) return up;
  }
  // EEXIST is accepted because another process may have made the folder since the stat above.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return file_error("Le dossier de données", folder, errno);
  return Done{};
}

// Ten random characters make a clash unlikely but not impossible; callers open with O_EXCL, so a
// clash fails instead of touching a file already there.
std::string unique_suffix() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (int i = 0; i < 10; ++i) out += kDigits[random() % 36];
  return out;
}

}  // namespace

// UTC, with hyphens in the time as well: 07:08:09 on 6 May 2024 ends in
// -damaged-2024-05-06T07-08-09Z.json.
std::string damaged_record_name(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", &utc);
  return std::string("crawlwatch-dashboard-storage-damaged-") + stamp + ".json";
}

// Judges by the header alone. `head` must hold the start of the file, at least 100 bytes for a
// database or 32 for a log when the file is that long, since a shorter head counts as damage. An
// empty file does not.
bool storage_file_damaged(std::string_view head, unsigned long long size, bool wal) {
  if (size == 0) return false;
  auto byte = [&](size_t i) { return static_cast<unsigned long long>(static_cast<unsigned char>(head[i])); };
  auto big_endian = [&](size_t at, size_t n) {
    unsigned long long v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | byte(at + i);
    return v;
  };
  if (wal) {
    if (head.size() < 32) return true;
    const unsigned long long magic = big_endian(0, 4);
    return magic != 0x377f0682 && magic != 0x377f0683;
  }
  if (head.size() < 100 || head.substr(0, 16) != std::string_view("SQLite format 3\0", 16)) return true;
  // The size is stored in two bytes, most significant first: 0x10 0x00 is 4096. 65536 does not fit
  // there, and SQLite writes it as 1.
  unsigned long long page_size = big_endian(16, 2);
  if (page_size == 1) page_size = 65536;
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
  // 992 and marks damage.
  if (page_size < 512 || (page_size & (page_size - 1)) != 0) return true;
  // Shorter than its first page is damage. The page count in the header is
  // not compared with the size: with a write-ahead log, a checkpoint cut short
  // leaves the file shorter than its header says, and SQLite reads it whole
  // from the log.
  return size < page_size;
}

Result<std::unique_ptr<PartialFile>> PartialFile::create(std::string path, unsigned mode) {
  // A short name of its own, not the target's name plus a suffix: any name
  // the save dialog accepts (up to 255 bytes) still leaves room for it.
  std::string temporary = folder_of(path) + "/.crawlwatch-" + unique_suffix() + ".tmp";
  // The temporary file sits in the target's own folder because rename() cannot cross file systems.
  // An error names the target, the path the user knows.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
  if (fd < 0) return file_error("Impossible d’écrire", path, errno);
  // Exactly the mode asked, whatever the process's umask.
  ::fchmod(fd, static_cast<mode_t>(mode));
  return std::unique_ptr<PartialFile>(new PartialFile(std::move(path), std::move(temporary), fd));
}

PartialFile::~PartialFile() {
  if (fd_ >= 0) ::close(fd_);
  // Without a successful commit the temporary file goes and the target stays as it was.
  if (!committed_) ::unlink(temporary_.c_str());
}

Result<Done> PartialFile::append(std::string_view bytes) {
  if (fd_ < 0) return Error{"fichier déjà fermé"};
  if (!write_all(fd_, bytes)) return file_error("Impossible d’écrire", path_, errno);
  return Done{};
}

Result<Done> PartialFile::commit() {
  if (fd_ < 0) return Error{"fichier déjà fermé"};
  // Taken out of the object first, so on each way out below neither the destructor nor a second
  // commit() can close it again.
  const int fd = std::exchange(fd_, -1);
  // Flushed before the rename; otherwise a power cut could leave the final name on a file whose
  // content never reached the disk.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return file_error("Impossible d’écrire", path_, error);
  }
  if (::close(fd) != 0) return file_error("Impossible d’écrire", path_, errno);
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return file_error("Impossible de remplacer", path_, errno);
  // Set only after the rename, so a failure in any step above still has the destructor remove the
  // temporary file.
  committed_ = true;
  // The rename itself is durable only once the folder is flushed too.
  Fd folder(::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return Done{};
}

Result<Done> write_file_atomically(const std::string& path, std::string_view text, unsigned mode) {
  Result<std::unique_ptr<PartialFile>> file = PartialFile::create(path, mode);
  if (!file) return Error{file.error()};
  Result<Done> written = file.value()->append(text);
  // After a failed append nothing is committed, and the temporary file is removed when `file` goes
  // out of scope.
  return written ? file.value()->commit() : written;
}

Result<Done> RecordFolder::check_writable() const {
  Result<Done> made = make_folders(folder_);
  if (!made) return made;
  // Creating a real file also shows what permission bits alone would not, such as a read-only
  // disk. The probe is unlinked as soon as it is open.
  const std::string probe = folder_ + "/.write-probe-" + unique_suffix();
  Fd fd(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return file_error("Le dossier de données", folder_, errno);
  ::unlink(probe.c_str());
  return Done{};
}

std::string RecordFolder::unused_damaged_name(std::time_t when) const {
  const std::string base = damaged_record_name(when);
  const std::string stem = base.substr(0, base.size() - std::string_view(".json").size());
  std::string name = base;
  // Two damaged records within one second each keep their own file.
  struct stat st {};
  // Tries the plain name, then -2, -3 and so on before .json. lstat() does not follow links, so a
  // dangling link also counts as a name in use.
  for (int n = 2; ::lstat((folder_ + "/" + name).c_str(), &st) == 0; ++n) name = stem + "-" + std::to_string(n) + ".json";
  return name;
}

// A missing copy gives an empty result, a usable one its text, and something foreign or oversized
// the name it was set aside under. Other failures are errors and leave the file where it is.
Result<CopyRead> RecordFolder::read_copy(std::time_t when) const {
  const std::string path = folder_ + "/" + std::string(kRecordCopyName);
  // O_NOFOLLOW: a link in the copy's place is refused, never read through;
  // O_NONBLOCK: a pipe planted there cannot hold the open.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  // Kept at once, since later calls may overwrite errno.
  const int open_error = fd.get() < 0 ? errno : 0;
  if (open_error == ENOENT) return CopyRead{};
  struct stat st {};
  // A folder, a pipe or a device opens, and fstat tells what it is.
  const bool foreign = open_error == ELOOP ||
                       (fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 &&
                        (!S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > kMaxRecordCopyBytes));
  if (foreign) {
    const std::string aside = unused_damaged_name(when);
    // Renaming moves a link itself, not the file it points to.
    if (::rename(path.c_str(), (folder_ + "/" + aside).c_str()) != 0) return file_error("Impossible de mettre de côté", path, errno);
    return CopyRead{std::nullopt, aside};
  }
  if (open_error != 0) return file_error("Impossible de lire", path, open_error);
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return file_error("Impossible de lire", path, errno);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // Grown since it was measured: still no record of ours.
    if (text.size() > kMaxRecordCopyBytes) return file_error("Impossible de lire", path, EFBIG);
  }
  return CopyRead{std::move(text), std::nullopt};
}

Result<Done> RecordFolder::write_copy(std::string_view text) const {
  // Repeated at each write, as the folder may have gone since the last one.
  Result<Done> made = make_folders(folder_);
  if (!made) return made;
  return write_file_atomically(folder_ + "/" + std::string(kRecordCopyName), text);
}

Result<std::string> RecordFolder::keep_damaged(std::string_view text, std::time_t when) const {
  Result<Done> made = make_folders(folder_);
  if (!made) return Error{made.error()};
  const std::string name = unused_damaged_name(when);
  Result<Done> written = write_file_atomically(folder_ + "/" + name, text);
  if (!written) return Error{written.error()};
  // The bare name, without the folder.
  return name;
}

std::vector<std::string> RecordFolder::set_aside_damaged_storage(std::time_t when) const {
  std::vector<std::string> kept;
  const std::string folder = folder_ + "/localstorage";
  DIR* dir = ::opendir(folder.c_str());
  // No folder that can be opened means nothing to set aside, not an error.
  if (!dir) return kept;
  // The names are gathered before any rename, since a folder changed while it is being read may
  // list the renamed files too.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  // Leaves the tail from "-damaged-" on, date and .json included.
  const std::string stamp = damaged_record_name(when).substr(std::string_view("crawlwatch-dashboard-storage").size());
  for (const std::string& name : names) {
    const bool wal = name.ends_with(".localstorage-wal");
    // A file set aside earlier ends in its date, so it matches neither ending and is not renamed
    // again.
    if (!wal && !name.ends_with(".localstorage")) continue;
    const std::string path = folder + "/" + name;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Enough for both checks: 100 bytes for a database header, 32 for a log.
    char head[100];
    ssize_t n = ::read(fd.get(), head, sizeof head);
    if (n < 0) continue;
    if (!storage_file_damaged(std::string_view(head, static_cast<size_t>(n)), static_cast<unsigned long long>(st.st_size), wal))
      continue;
    // "-damaged-<date>.json" becomes "-damaged-<date>": the file keeps its own format.
    const std::string aside = name + stamp.substr(0, stamp.size() - 5);
    // Only files really moved are reported; one whose rename fails stays in place and off the
    // list.
    if (::rename(path.c_str(), (folder + "/" + aside).c_str()) == 0) kept.push_back(aside);
  }
  return kept;
}

}  // namespace crawlwatch
