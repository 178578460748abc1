#include "services/credential_queue.hpp"

#include <algorithm>
#include <memory>

namespace crawlwatch {

bool CredentialQueue::enqueue(const std::string& site_id, Call call, bool write) {
  // Only reads count against the line: writes waiting behind a slow keychain
  // must not make the page's reads fail, nor the reads the writes.
  if (!write && static_cast<size_t>(std::count_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) {
                  return !w.write;
                })) >= max_waiting_)
    return false;
  waiting_.push_back({site_id, std::move(call), write});
  dispatch();
  return true;
}

void CredentialQueue::dispatch() {
  for (auto it = waiting_.begin(); it != waiting_.end() && busy_.size() < max_running_;) {
    if (busy_.count(it->site_id)) {
      ++it;
      continue;
    }
    Waiting next = std::move(*it);
    waiting_.erase(it);
    busy_.insert(next.site_id);
    // The inner store may answer at once (and so re-enter dispatch), so the
    // loop starts again from the front after each call.
    auto finished = std::make_shared<bool>(false);
    next.call([this, id = next.site_id, finished] {
      if (*finished) return;
      *finished = true;
      busy_.erase(id);
      dispatch();
    });
    it = waiting_.begin();
  }
}

void CredentialQueue::get(const std::string& site_id, std::function<void(Result<std::optional<std::string>>)> done) {
  auto call = [this, site_id, done](std::function<void()> finished) {
    inner_.get(site_id, [done, finished](Result<std::optional<std::string>> r) {
      finished();
      done(std::move(r));
    });
  };
  if (!enqueue(site_id, call, false)) done(Error{kCredentialQueueFull});
}

void CredentialQueue::write_finished() {
  if (--pending_writes_ == 0 && writes_done_) writes_done_();
}

void CredentialQueue::set(const std::string& site_id, const std::string& secret, std::function<void(Result<Done>)> done) {
  auto call = [this, site_id, secret, done](std::function<void()> finished) {
    inner_.set(site_id, secret, [this, done, finished](Result<Done> r) {
      finished();
      done(std::move(r));
      write_finished();
    });
  };
  ++pending_writes_;
  enqueue(site_id, call, true);
}

void CredentialQueue::remove(const std::string& site_id, std::function<void(Result<Done>)> done) {
  auto call = [this, site_id, done](std::function<void()> finished) {
    inner_.remove(site_id, [this, done, finished](Result<Done> r) {
      finished();
      done(std::move(r));
      write_finished();
    });
  };
  ++pending_writes_;
  enqueue(site_id, call, true);
}

}  // namespace crawlwatch
