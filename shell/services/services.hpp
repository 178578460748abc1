#pragma once
// The host services the page may reach through the bridge. Each is an
// interface so that the platform back end (GTK today, another desktop later)
// supplies the real work and tests can run the bridge without a window.

#include <functional>
#include <optional>
#include <string>

#include "result.hpp"

namespace crawlwatch {

struct Done {};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Opens the address with the desktop's default handler.
  virtual void open(const std::string& address, std::function<void(Result<Done>)> done) = 0;
};

// One secret per site id. Calls never block: the answer arrives later on the
// main thread.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual void get(const std::string& site_id, std::function<void(Result<std::optional<std::string>>)> done) = 0;
  virtual void set(const std::string& site_id, const std::string& secret, std::function<void(Result<Done>)> done) = 0;
  virtual void remove(const std::string& site_id, std::function<void(Result<Done>)> done) = 0;
};

}  // namespace crawlwatch
