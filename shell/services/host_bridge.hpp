#pragma once
// The single entry for commands from the page: checks each against the
// permission table, then hands it to the service that carries it out.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/credential_queue.hpp"
#include "services/record_folder.hpp"
#include "services/save_file.hpp"
#include "services/save_stream.hpp"
#include "services/services.hpp"

namespace crawlwatch {

struct HostRequest {
  std::string command;
  std::map<std::string, std::string> args;  // string arguments only
  std::string window_label;
  std::string page_origin;
};

// The reply goes back to the page as JSON text:
// {"ok":true,"value":…} or {"ok":false,"error":"…"}.
std::string reply_value_json(const std::string& value_json);
std::string reply_error_json(const std::string& message);
std::string json_string(const std::string& text);

// The longest message the page may send, in characters of its JSON text. The
// largest real one carries the persisted record (at most 2,000,000 characters,
// a little more once escaped); anything longer is refused before it is read,
// so a runaway or hostile script cannot make the shell copy hundreds of
// megabytes.
inline constexpr size_t kMaxHostMessageLength = 4u * 1024u * 1024u;
inline constexpr const char* kHostMessageTooLong = "message à l’hôte trop long";

// The desktop's notifications. Activating one brings the window forward and
// hands its target (the page's own text, given back unread) to the page.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual Result<Done> notify(const std::string& title, const std::string& body, const std::string& target) = 0;
};

// Bounds of a notification's texts, in bytes: more than any alert's, little
// enough that a page cannot flood the notification server with megabytes.
inline constexpr size_t kMaxNotificationTitle = 512;
inline constexpr size_t kMaxNotificationBody = 2048;
inline constexpr size_t kMaxNotificationTarget = 4096;

class HostBridge {
 public:
  HostBridge(UrlOpener& opener, CredentialStore& credentials, RecordService& records, SaveService& saver)
      : opener_(opener), credentials_(credentials), records_(records), saver_(saver), stream_(saver) {}
  // Storage files set aside as damaged at start; the page is told with the copy.
  void note_storage_set_aside(std::vector<std::string> names) { set_aside_ = std::move(names); }
  // A new document replaced the page (reload, or its process restarted):
  // what the old one had under way for itself alone is given up.
  void page_replaced() { stream_.abandon(); }
  // The line of keychain calls: the platform waits for its writes before the
  // program ends.
  CredentialQueue& credential_queue() { return credentials_; }
  // Given by the platform while its event loop runs; without one,
  // notifications are refused.
  void set_notifier(Notifier* notifier) { notifier_ = notifier; }
  // Calls `reply` exactly once, possibly later, with the reply's JSON text.
  void handle(const HostRequest& request, std::function<void(std::string)> reply);

 private:
  void handle_credentials(const HostRequest& request, std::function<void(std::string)> reply);
  void handle_record(const HostRequest& request, std::function<void(std::string)> reply);
  void handle_save(const HostRequest& request, std::function<void(std::string)> reply);
  void handle_save_stream(const HostRequest& request, std::function<void(std::string)> reply);
  std::string handle_notification(const HostRequest& request);

  UrlOpener& opener_;
  CredentialQueue credentials_;
  RecordService& records_;
  SaveService& saver_;
  // One save dialog at a time: a page cannot stack dialogs over the window.
  bool save_open_ = false;
  SaveStream stream_;
  Notifier* notifier_ = nullptr;
  std::vector<std::string> set_aside_;
};

}  // namespace crawlwatch
