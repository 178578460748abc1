#pragma once
// An export too big for one message, written to its file in pieces as the
// page builds it, so neither the page nor the shell ever holds it whole: the
// dialog is asked once, the pieces are appended in order, then the file is
// committed (it takes its place) or aborted (nothing is left). One export at
// a time, bounded per piece and in all.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "result.hpp"
#include "services/record_folder.hpp"
#include "services/save_file.hpp"

namespace crawlwatch {

// A piece's bytes: base64 makes 1,333,336 characters of it, well within the
// bridge's message cap.
inline constexpr size_t kMaxSaveChunkBytes = 1'000'000;
// The whole file: above the explorer's 50 MB bound, with room for a
// spreadsheet's quoting.
inline constexpr size_t kMaxSaveStreamBytes = 64'000'000;

class SaveStream {
 public:
  explicit SaveStream(SaveService& saver) : saver_(saver) {}

  // Whether an export is under way (its dialog open, or its file open).
  bool active() const { return state_ != State::idle; }

  // The new export's handle, or nothing when the user dismissed the dialog.
  void open(std::string suggested_name, std::function<void(Result<std::optional<std::string>>)> done);
  void append(const std::string& handle, std::vector<unsigned char> bytes, std::function<void(Result<Done>)> done);
  // The path written.
  void commit(const std::string& handle, std::function<void(Result<std::string>)> done);
  void abort(const std::string& handle);
  // The page that began the export is gone (reloaded, or its process ended):
  // nobody will finish it, so it is given up now, or as soon as the dialog or
  // the write under way comes back.
  void abandon();

 private:
  enum class State { idle, choosing, open, writing };
  Result<Done> check(const std::string& handle) const;
  void finish();

  SaveService& saver_;
  State state_ = State::idle;
  unsigned long long opened_ = 0;
  std::string handle_;
  std::shared_ptr<PartialFile> file_;
  size_t written_ = 0;
  bool abandoned_ = false;
};

}  // namespace crawlwatch
