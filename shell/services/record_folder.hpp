#pragma once
// Our own copy of the page's persisted record, kept as a small file in the
// application's data folder, outside the web view's storage. When the web
// view's storage is damaged or lost, the page restores its site list from
// it. Writes are atomic (temporary file, fsync, rename), so a crash or a full
// disk leaves either the old copy or the new one, never half of one. A record
// that the page could not read is set aside under a dated name before
// anything overwrites it.
//
// Plain POSIX file calls: the platform runs them off the main thread.

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "services/services.hpp"

namespace crawlwatch {

inline constexpr std::string_view kRecordCopyName = "crawlwatch-dashboard-storage.json";

// "crawlwatch-dashboard-storage-damaged-2026-12-16T02-03-04Z.json" for that UTC instant.
std::string damaged_record_name(std::time_t when);

// Whether the start of a web-view storage file (an SQLite database, or its
// write-ahead log when `wal` is set) and its size show damage: a wrong magic
// number, or fewer bytes than one page. An empty file holds nothing worth
// keeping and is not counted as damage.
bool storage_file_damaged(std::string_view head, unsigned long long size, bool wal);

// A file written in pieces through a temporary file beside its target, which
// takes the target's place only on commit. Dropped before that (an export
// given up, the program ending), it leaves nothing behind.
class PartialFile {
 public:
  static Result<std::unique_ptr<PartialFile>> create(std::string path, unsigned mode = 0600);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  Result<Done> append(std::string_view bytes);
  // Flushed to disk, then renamed over the target.
  Result<Done> commit();
  const std::string& path() const { return path_; }

 private:
  PartialFile(std::string path, std::string temporary, int fd)
      : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd) {}
  std::string path_;
  std::string temporary_;
  int fd_;
  bool committed_ = false;
};

// Writes `text` to `path` through a temporary file in the same folder,
// flushed to disk before it replaces `path`. The new file gets exactly `mode`.
Result<Done> write_file_atomically(const std::string& path, std::string_view text, unsigned mode = 0600);

// The largest copy read: the page's record is at most 2,000,000 characters,
// each at most three bytes in UTF-8. A larger file is no record of ours.
inline constexpr unsigned long long kMaxRecordCopyBytes = 6'000'000;

// What start-up finds in the copy's place.
struct CopyRead {
  std::optional<std::string> text;  // the copy, or nothing when there is none
  // The name under which something that was no copy of ours (a link, a
  // folder, a file beyond the bound) was moved aside.
  std::optional<std::string> set_aside;
};

class RecordFolder {
 public:
  explicit RecordFolder(std::string folder) : folder_(std::move(folder)) {}
  const std::string& folder() const { return folder_; }

  // Creates the folder when missing and proves it can take a new file; the
  // error says in plain French what stands in the way.
  Result<Done> check_writable() const;
  // The copy's text, or nothing when there is no copy yet. Only a regular
  // file within the bound is read (a link is never followed); anything else
  // is moved aside under a dated name, like a damaged record.
  Result<CopyRead> read_copy(std::time_t when) const;
  Result<Done> write_copy(std::string_view text) const;
  // Sets the text aside under a dated name (never replacing an earlier one)
  // and returns that name.
  Result<std::string> keep_damaged(std::string_view text, std::time_t when) const;
  // Before the web view opens its storage: each damaged local-storage file
  // is renamed "<name>-damaged-<date>", since the engine would silently
  // replace it with an empty one. Returns the new names.
  std::vector<std::string> set_aside_damaged_storage(std::time_t when) const;

 private:
  // A dated name in the folder that nothing uses yet.
  std::string unused_damaged_name(std::time_t when) const;

  std::string folder_;
};

// What the bridge reaches: the folder's operations, answered later on the
// main thread by the platform, at once by tests.
class RecordService {
 public:
  virtual ~RecordService() = default;
  virtual void check_writable(std::function<void(Result<Done>)> done) = 0;
  virtual void read_copy(std::function<void(Result<CopyRead>)> done) = 0;
  virtual void write_copy(std::string text, std::function<void(Result<Done>)> done) = 0;
  virtual void keep_damaged(std::string text, std::function<void(Result<std::string>)> done) = 0;
};

// Runs the folder's operations in the calling thread.
class ImmediateRecordService final : public RecordService {
 public:
  explicit ImmediateRecordService(RecordFolder folder) : folder_(std::move(folder)) {}
  void check_writable(std::function<void(Result<Done>)> done) override { done(folder_.check_writable()); }
  void read_copy(std::function<void(Result<CopyRead>)> done) override { done(folder_.read_copy(std::time(nullptr))); }
  void write_copy(std::string text, std::function<void(Result<Done>)> done) override { done(folder_.write_copy(text)); }
  void keep_damaged(std::string text, std::function<void(Result<std::string>)> done) override {
    done(folder_.keep_damaged(text, std::time(nullptr)));
  }

 private:
  RecordFolder folder_;
};

}  // namespace crawlwatch
