#pragma once
// Puts the page's credential calls in line before they reach the keychain: one
// call at a time per site, a few sites at a time, and a bounded waiting line.
// A page that fires hundreds of calls (a loop, a hostile script) thus never
// piles up hundreds of pending Secret Service requests; calls beyond the line
// are refused at once with a message.

#include <cstddef>
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "services/services.hpp"

namespace crawlwatch {

class CredentialQueue final : public CredentialStore {
 public:
  static constexpr size_t kMaxRunning = 4;
  static constexpr size_t kMaxWaiting = 64;

  explicit CredentialQueue(CredentialStore& inner, size_t max_running = kMaxRunning, size_t max_waiting = kMaxWaiting)
      : inner_(inner), max_running_(max_running), max_waiting_(max_waiting) {}

  void get(const std::string& site_id, std::function<void(Result<std::optional<std::string>>)> done) override;
  void set(const std::string& site_id, const std::string& secret, std::function<void(Result<Done>)> done) override;
  void remove(const std::string& site_id, std::function<void(Result<Done>)> done) override;

  size_t running() const { return busy_.size(); }
  size_t waiting() const { return waiting_.size(); }

 private:
  // A call to the inner store that runs `finished` once it has answered.
  using Call = std::function<void(std::function<void()> finished)>;
  struct Waiting {
    std::string site_id;
    Call call;
  };

  // False when the line is full; the caller then refuses the call.
  bool enqueue(const std::string& site_id, Call call);
  void dispatch();

  CredentialStore& inner_;
  size_t max_running_, max_waiting_;
  std::set<std::string> busy_;  // sites with a call at the keychain
  std::deque<Waiting> waiting_;
};

// The refusal a caller gets when the line is full.
inline constexpr const char* kCredentialQueueFull = "trop de demandes au trousseau en attente ; réessayez";

}  // namespace crawlwatch
