#pragma once
// Puts the page's credential calls in line before they reach the keychain: one
// call at a time per site, a few sites at a time, and a bounded waiting line.
// A page that fires hundreds of calls (a loop, a hostile script) thus never
// piles up hundreds of pending Secret Service requests. Reads beyond the line
// are refused at once with a message (the page asks again); writes are never
// refused, since a refused write is a key lost, and the program waits for
// them before it ends.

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
  // Writes (sets and removals) accepted and not yet answered by the keychain.
  size_t pending_writes() const { return pending_writes_; }
  // Called each time the last pending write has been answered.
  void on_writes_done(std::function<void()> callback) { writes_done_ = std::move(callback); }

 private:
  // A call to the inner store that runs `finished` once it has answered.
  using Call = std::function<void(std::function<void()> finished)>;
  struct Waiting {
    std::string site_id;
    Call call;
    bool write;
  };

  // False when the line is full and the call is a read; the caller then
  // refuses it. A write always finds a place.
  bool enqueue(const std::string& site_id, Call call, bool write);
  void dispatch();
  void write_finished();

  CredentialStore& inner_;
  size_t max_running_, max_waiting_;
  std::set<std::string> busy_;  // sites with a call at the keychain
  std::deque<Waiting> waiting_;
  size_t pending_writes_ = 0;
  std::function<void()> writes_done_;
};

// The refusal a caller gets when the line is full.
inline constexpr const char* kCredentialQueueFull = "trop de demandes au trousseau en attente ; réessayez";

}  // namespace crawlwatch
