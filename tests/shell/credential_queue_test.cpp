#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/credential_queue.hpp"

namespace crawlwatch {
namespace {

// A keychain that answers only when the test says so, like a slow Secret Service.
struct HeldCredentials : CredentialStore {
  std::vector<std::string> started;
  std::vector<std::function<void()>> answers;
  void get(const std::string& id, std::function<void(Result<std::optional<std::string>>)> done) override {
    started.push_back("get " + id);
    answers.push_back([done, id] { done(std::optional<std::string>("key-" + id)); });
  }
  void set(const std::string& id, const std::string&, std::function<void(Result<Done>)> done) override {
    started.push_back("set " + id);
    answers.push_back([done] { done(Done{}); });
  }
  void remove(const std::string& id, std::function<void(Result<Done>)> done) override {
    started.push_back("remove " + id);
    answers.push_back([done] { done(Done{}); });
  }
  void answer(size_t i) {
    auto a = answers.at(i);
    a();
  }
};

TEST(CredentialQueue, OneCallPerSiteAtATimeInOrder) {
  HeldCredentials inner;
  CredentialQueue queue(inner, 4, 16);
  std::vector<std::string> replies;
  queue.set("a", "k", [&](Result<Done>) { replies.push_back("set a"); });
  queue.get("a", [&](Result<std::optional<std::string>> r) { replies.push_back("get a " + *r.value()); });
  queue.get("b", [&](Result<std::optional<std::string>>) { replies.push_back("get b"); });
  EXPECT_EQ(inner.started, (std::vector<std::string>{"set a", "get b"}));
  inner.answer(0);
  EXPECT_EQ(inner.started, (std::vector<std::string>{"set a", "get b", "get a"}));
  inner.answer(2);
  inner.answer(1);
  EXPECT_EQ(replies, (std::vector<std::string>{"set a", "get a key-a", "get b"}));
  EXPECT_EQ(queue.running(), 0u);
  EXPECT_EQ(queue.waiting(), 0u);
}

TEST(CredentialQueue, BoundsRunningCallsAndRefusesBeyondTheLine) {
  HeldCredentials inner;
  CredentialQueue queue(inner, 2, 3);
  std::vector<std::string> refused;
  for (int i = 0; i < 8; ++i)
    queue.get("site-" + std::to_string(i), [&, i](Result<std::optional<std::string>> r) {
      if (!r) refused.push_back(std::to_string(i) + ": " + r.error());
    });
  // Two at the keychain, three waiting, three refused at once.
  EXPECT_EQ(inner.started.size(), 2u);
  EXPECT_EQ(queue.waiting(), 3u);
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[0], std::string("5: ") + kCredentialQueueFull);
  inner.answer(0);
  EXPECT_EQ(inner.started.size(), 3u);
  EXPECT_EQ(inner.started.back(), "get site-2");
}

// A refused write is a key lost: writes wait however long the line, are
// counted until the keychain answered, and crowd out no read.
TEST(CredentialQueue, WritesAreNeverRefusedAndAreCountedUntilAnswered) {
  HeldCredentials inner;
  CredentialQueue queue(inner, 2, 3);
  int refused = 0, written = 0, idle = 0;
  queue.on_writes_done([&] { ++idle; });
  for (int i = 0; i < 10; ++i)
    queue.set("site-" + std::to_string(i), "k", [&](Result<Done> r) { r ? ++written : ++refused; });
  queue.remove("site-10", [&](Result<Done> r) { r ? ++written : ++refused; });
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(queue.pending_writes(), 11u);
  // Reads still have their own three places behind the writes.
  int read_refused = 0;
  for (int i = 0; i < 4; ++i)
    queue.get("read-" + std::to_string(i), [&](Result<std::optional<std::string>> r) { read_refused += r ? 0 : 1; });
  EXPECT_EQ(read_refused, 1);
  for (size_t i = 0; i < inner.answers.size(); ++i) inner.answer(i);
  EXPECT_EQ(written, 11);
  EXPECT_EQ(queue.pending_writes(), 0u);
  EXPECT_EQ(idle, 1);
}

TEST(CredentialQueue, AStoreThatAnswersAtOnceDrainsTheLine) {
  struct Immediate : CredentialStore {
    int calls = 0;
    void get(const std::string&, std::function<void(Result<std::optional<std::string>>)> done) override {
      ++calls;
      done(std::optional<std::string>());
    }
    void set(const std::string&, const std::string&, std::function<void(Result<Done>)> done) override { done(Done{}); }
    void remove(const std::string&, std::function<void(Result<Done>)> done) override { done(Done{}); }
  } inner;
  CredentialQueue queue(inner, 1, 4);
  int answered = 0;
  for (int i = 0; i < 4; ++i) queue.get("same", [&](Result<std::optional<std::string>>) { ++answered; });
  EXPECT_EQ(answered, 4);
  EXPECT_EQ(inner.calls, 4);
  EXPECT_EQ(queue.running(), 0u);
}

}  // namespace
}  // namespace crawlwatch
