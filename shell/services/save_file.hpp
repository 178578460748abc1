#pragma once
// Saving a file that the page built (a CSV table, a chart's image) where the
// user chooses. The page only hands over a suggested name and the bytes; the
// desktop's own save dialog picks the place, so the page can never name a
// path of its own.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "services/services.hpp"

namespace crawlwatch {

// The most bytes one export may carry. Sent as base64 (four characters for
// three bytes), 3,000,000 bytes stay within the bridge's message cap with
// room for the rest of the message.
inline constexpr size_t kMaxSaveBytes = 3'000'000;
inline constexpr size_t kMaxSuggestedName = 120;

// The suggested name as the dialog may show it: a plain file name, no folder
// part, no control character, not "." or "..". An error says why not.
Result<std::string> suggested_file_name(std::string_view name);

// Standard base64 (with "=" padding, no line breaks). Anything else is an error.
Result<std::vector<unsigned char>> decode_base64(std::string_view text);

// What the user did with the dialog: the path written, or nothing when the
// dialog was dismissed.
using SaveOutcome = std::optional<std::string>;

// Asks the user where to put the bytes and writes them there. Never blocks:
// the answer arrives later on the main thread.
class SaveService {
 public:
  virtual ~SaveService() = default;
  virtual void save(std::string suggested_name, std::vector<unsigned char> bytes,
                    std::function<void(Result<SaveOutcome>)> done) = 0;
  // Only asks where: the path chosen, or nothing when the dialog was dismissed.
  virtual void choose(std::string suggested_name, std::function<void(Result<SaveOutcome>)> done) = 0;
  // The mode of the files written.
  virtual unsigned file_mode() const = 0;
  // File work off the main thread; `done` runs on the main thread.
  virtual void in_background(std::function<Result<Done>()> work, std::function<void(Result<Done>)> done) = 0;
};

}  // namespace crawlwatch
