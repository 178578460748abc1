#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "manifest.hpp"
#include "services/host_bridge.hpp"

#include <unistd.h>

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
  void TearDown() override { std::filesystem::remove_all(folder); }

  RecordingOpener opener;
  MemoryCredentials credentials;
  std::string folder = testing::TempDir() + "bridge-records-" + std::to_string(::getpid());
  ImmediateRecordService records{RecordFolder(folder)};
  HostBridge bridge{opener, credentials, records};

  std::string call(std::string command, std::map<std::string, std::string> args = {},
                   std::string label = "main", std::string origin = std::string(kPageOrigin)) {
    std::string reply;
    bridge.handle({std::move(command), std::move(args), std::move(label), std::move(origin)},
                  [&](std::string r) { reply = std::move(r); });
    return reply;
  }
};

TEST_F(Bridge, OpenerOpensAllowedAddressesOnlyInTheirParsedForm) {
  EXPECT_EQ(call("opener_open_url", {{"url", "https://example.com/a"}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(call("opener_open_url", {{"url", "https://example.com/a\n--new-window"}}), R"({"ok":true,"value":null})");
  EXPECT_NE(call("opener_open_url", {{"url", "file:///etc/passwd"}}).find("not allowed on the configured scope"),
            std::string::npos);
  EXPECT_NE(call("opener_open_url", {}).find("not allowed"), std::string::npos);
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.com/a", "https://example.com/a--new-window"}));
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

TEST_F(Bridge, RecordCopyRoundTripAndDamagedRecordsKeptAside) {
  EXPECT_EQ(call("record_copy_read"), R"({"ok":true,"value":{"text":null,"folder_problem":null,"read_problem":null,"set_aside":[]}})");
  EXPECT_EQ(call("record_copy_write", {{"text", R"({"state":{"sites":[]},"version":0})"}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(call("record_copy_read"),
            R"({"ok":true,"value":{"text":"{\"state\":{\"sites\":[]},\"version\":0}","folder_problem":null,"read_problem":null,"set_aside":[]}})");
  const std::string kept = call("record_keep_damaged", {{"text", "\x01garbage"}});
  ASSERT_EQ(kept.rfind(R"({"ok":true,"value":"crawlwatch-dashboard-storage-damaged-)", 0), 0u) << kept;
  EXPECT_NE(call("record_copy_write"), R"({"ok":true,"value":null})");
}

TEST_F(Bridge, RecordCopyReadSaysWhenTheFolderCannotBeWritten) {
  std::ofstream(folder) << "a file where the folder should be";
  const std::string reply = call("record_copy_read");
  EXPECT_NE(reply.find(R"("folder_problem":"Le dossier de données)"), std::string::npos) << reply;
  EXPECT_NE(reply.find("un fichier occupe la place d’un dossier"), std::string::npos) << reply;
  EXPECT_NE(call("record_copy_write", {{"text", "{}"}}).find(R"("ok":false)"), std::string::npos);
}

TEST_F(Bridge, RecordCommandsRefuseOtherOrigins) {
  EXPECT_NE(call("record_copy_write", {{"text", "{}"}}, "main", "https://evil.example").find("not allowed"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace crawlwatch
