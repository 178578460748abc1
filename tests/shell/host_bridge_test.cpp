#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "manifest.hpp"
#include "services/host_bridge.hpp"

namespace crawlwatch {
namespace {

struct RecordingOpener : UrlOpener {
  std::vector<std::string> opened;
  void open(const std::string& address, std::function<void(Result<Done>)> done) override {
    opened.push_back(address);
    done(Done{});
  }
};

struct MemoryCredentials : CredentialStore {
  std::map<std::string, std::string> items;
  bool unavailable = false;
  void get(const std::string& id, std::function<void(Result<std::optional<std::string>>)> done) override {
    if (unavailable) return done(Error{"trousseau du système indisponible"});
    auto it = items.find(id);
    done(it == items.end() ? std::optional<std::string>() : std::optional<std::string>(it->second));
  }
  void set(const std::string& id, const std::string& secret, std::function<void(Result<Done>)> done) override {
    if (unavailable) return done(Error{"trousseau du système indisponible"});
    items[id] = secret;
    done(Done{});
  }
  void remove(const std::string& id, std::function<void(Result<Done>)> done) override {
    items.erase(id);
    done(Done{});
  }
};

class Bridge : public testing::Test {
 protected:
  RecordingOpener opener;
  MemoryCredentials credentials;
  HostBridge bridge{opener, credentials};

  std::string call(std::string command, std::map<std::string, std::string> args = {},
                   std::string label = "main", std::string origin = std::string(kPageOrigin)) {
    std::string reply;
    bridge.handle({std::move(command), std::move(args), std::move(label), std::move(origin)},
                  [&](std::string r) { reply = std::move(r); });
    return reply;
  }
};

TEST_F(Bridge, OpenerOpensAllowedAddressesOnly) {
  EXPECT_EQ(call("opener_open_url", {{"url", "https://example.com/a"}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(call("opener_open_url", {{"url", "file:///etc/passwd"}}),
            R"({"ok":false,"error":"url not allowed on the configured scope: file:///etc/passwd"})");
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/a"});
}

TEST_F(Bridge, RefusesOtherWindowsAndOrigins) {
  EXPECT_NE(call("opener_open_url", {{"url", "https://example.com"}}, "other").find("not allowed"), std::string::npos);
  EXPECT_NE(call("credentials_get", {{"id", "a"}}, "main", "https://evil.example").find("not allowed"), std::string::npos);
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(Bridge, HttpServiceRefusesEveryAddress) {
  EXPECT_EQ(call("http_fetch", {{"url", "https://example.com/"}}),
            R"({"ok":false,"error":"url not allowed on the configured scope: https://example.com/"})");
}

TEST_F(Bridge, CredentialRoundTrip) {
  EXPECT_EQ(call("credentials_get", {{"id", "s1"}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(call("credentials_set", {{"id", "s1"}, {"key", "k\"ey\\"}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(call("credentials_get", {{"id", "s1"}}), R"({"ok":true,"value":"k\"ey\\"})");
  EXPECT_EQ(call("credentials_delete", {{"id", "s1"}}), R"({"ok":true,"value":null})");
  EXPECT_TRUE(credentials.items.empty());
}

TEST_F(Bridge, CredentialErrorsAreRepliesNotSecrets) {
  EXPECT_NE(call("credentials_get", {}).find("identifiant de site invalide"), std::string::npos);
  credentials.unavailable = true;
  std::string reply = call("credentials_set", {{"id", "s1"}, {"key", "secret-value"}});
  EXPECT_NE(reply.find("indisponible"), std::string::npos);
  EXPECT_EQ(reply.find("secret-value"), std::string::npos);
}

}  // namespace
}  // namespace crawlwatch
