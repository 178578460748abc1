#pragma once
// The single entry for commands from the page: checks each against the
// permission table, then hands it to the service that carries it out.

#include <functional>
#include <map>
#include <string>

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

class HostBridge {
 public:
  HostBridge(UrlOpener& opener, CredentialStore& credentials) : opener_(opener), credentials_(credentials) {}
  // Calls `reply` exactly once, possibly later, with the reply's JSON text.
  void handle(const HostRequest& request, std::function<void(std::string)> reply);

 private:
  UrlOpener& opener_;
  CredentialStore& credentials_;
};

}  // namespace crawlwatch
