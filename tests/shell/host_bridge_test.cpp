#include <gtest/gtest.h>

#include <algorithm>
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

// Holds each request until the test answers it, as the dialog does.
struct HeldSaver : SaveService {
  struct Call {
    std::string name;
    std::vector<unsigned char> bytes;
    std::function<void(Result<SaveOutcome>)> done;
  };
  std::vector<Call> calls;
  void save(std::string name, std::vector<unsigned char> bytes, std::function<void(Result<SaveOutcome>)> done) override {
    calls.push_back({std::move(name), std::move(bytes), std::move(done)});
  }
  void choose(std::string name, std::function<void(Result<SaveOutcome>)> done) override {
    calls.push_back({std::move(name), {}, std::move(done)});
  }
  unsigned file_mode() const override { return 0600; }
  // The real file work, done at once: the pieces land in a real folder.
  void in_background(std::function<Result<Done>()> work, std::function<void(Result<Done>)> done) override {
    done(work());
  }
};

class Bridge : public testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(folder); }

  RecordingOpener opener;
  MemoryCredentials credentials;
  std::string folder = testing::TempDir() + "bridge-records-" + std::to_string(::getpid());
  ImmediateRecordService records{RecordFolder(folder)};
  HeldSaver saver;
  HostBridge bridge{opener, credentials, records, saver};

  std::string call(std::string command, std::map<std::string, std::string> args = {},
                   std::string label = "main", std::string origin = std::string(kPageOrigin)) {
    std::string reply;
    bridge.handle({std::move(command), std::move(args), std::move(label), std::move(origin)},
                  [&](std::string r) { reply = std::move(r); });
    return reply;
  }
  // A save whose reply lands in `reply` whenever the dialog answers.
  void start_save(std::string& reply, std::map<std::string, std::string> args, std::string label = "main",
                  std::string origin = std::string(kPageOrigin)) {
    bridge.handle({"dialog_save_file", std::move(args), std::move(label), std::move(origin)},
                  [&reply](std::string r) { reply = std::move(r); });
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

TEST_F(Bridge, SaveHandsTheDecodedBytesToTheDialogAndRepliesWithItsAnswer) {
  std::string reply;
  start_save(reply, {{"name", "blog_top-robots_2026-11-15_2026-12-15.csv"}, {"data", "77u/YTtiCg=="}});
  ASSERT_EQ(saver.calls.size(), 1u);
  EXPECT_TRUE(reply.empty()) << "the reply waits for the user";
  EXPECT_EQ(saver.calls[0].name, "blog_top-robots_2026-11-15_2026-12-15.csv");
  EXPECT_EQ(saver.calls[0].bytes, (std::vector<unsigned char>{0xef, 0xbb, 0xbf, 'a', ';', 'b', '\n'}));
  // A second export while the dialog is open is refused, not stacked.
  EXPECT_NE(call("dialog_save_file", {{"name", "b.csv"}, {"data", ""}}).find("déjà ouverte"), std::string::npos);
  saver.calls[0].done(SaveOutcome("/home/u/Documents/a \"b\".csv"));
  EXPECT_EQ(reply, R"({"ok":true,"value":{"path":"/home/u/Documents/a \"b\".csv"}})");

  start_save(reply, {{"name", "a.png"}, {"data", ""}});
  saver.calls[1].done(SaveOutcome());
  EXPECT_EQ(reply, R"({"ok":true,"value":null})") << "a dismissed dialog is no error";
  start_save(reply, {{"name", "a.png"}, {"data", ""}});
  saver.calls[2].done(Error{"Impossible d’écrire /x : Permission non accordée"});
  EXPECT_EQ(reply, R"({"ok":false,"error":"Impossible d’écrire /x : Permission non accordée"})");
}

TEST_F(Bridge, SaveRefusesOtherCallersNamesWithFoldersBadDataAndOversizedFiles) {
  std::string reply;
  start_save(reply, {{"name", "a.csv"}, {"data", ""}}, "other");
  EXPECT_NE(reply.find("not allowed"), std::string::npos);
  start_save(reply, {{"name", "a.csv"}, {"data", ""}}, "main", "https://evil.example");
  EXPECT_NE(reply.find("not allowed"), std::string::npos);
  const std::string too_big((kMaxSaveBytes / 3 + 1) * 4, 'A');
  const std::string largest((kMaxSaveBytes / 3) * 4, 'A');
  struct Case {
    std::map<std::string, std::string> args;
    const char* error;
  } cases[] = {
      {{{"data", ""}}, "nom de fichier absent"},
      {{{"name", "../../.bashrc"}, {"data", ""}}, "dossier"},
      {{{"name", "/etc/x.csv"}, {"data", ""}}, "dossier"},
      {{{"name", "a\\b.csv"}, {"data", ""}}, "dossier"},
      {{{"name", ".."}, {"data", ""}}, "invalide"},
      {{{"name", "a\nb.csv"}, {"data", ""}}, "invalide"},
      // A NUL would cut the name short further down the line.
      {{{"name", std::string("a.csv\0.desktop", 14)}, {"data", ""}}, "invalide"},
      {{{"name", std::string(121, 'a')}, {"data", ""}}, "trop long"},
      {{{"name", "a.csv"}}, "trop volumineux"},
      {{{"name", "a.csv"}, {"data", too_big}}, "trop volumineux"},
      {{{"name", "a.csv"}, {"data", "not base64!"}}, "mal encodé"},
  };
  for (const Case& c : cases) {
    start_save(reply, c.args);
    EXPECT_NE(reply.find(c.error), std::string::npos) << reply;
  }
  EXPECT_TRUE(saver.calls.empty());
  start_save(reply, {{"name", "a.csv"}, {"data", largest}});
  ASSERT_EQ(saver.calls.size(), 1u);
  EXPECT_EQ(saver.calls[0].bytes.size(), kMaxSaveBytes);
}

// An export streamed in pieces to a real folder, as the explorer's
// all-pages export writes it.
class StreamedSave : public Bridge {
 protected:
  void SetUp() override { std::filesystem::create_directories(exports); }
  void TearDown() override {
    std::filesystem::remove_all(exports);
    Bridge::TearDown();
  }
  // Opens an export whose dialog answers `target`; the handle, or the reply when none came.
  std::string open(const std::string& name = "visits.csv") {
    std::string reply;
    bridge.handle({"dialog_save_stream_open", {{"name", name}}, "main", std::string(kPageOrigin)},
                  [&reply](std::string r) { reply = std::move(r); });
    if (saver.calls.empty() || !reply.empty()) return reply;
    saver.calls.back().done(SaveOutcome(exports + "/" + saver.calls.back().name));
    const std::string prefix = R"({"ok":true,"value":{"handle":")";
    if (reply.rfind(prefix, 0) != 0) return reply;
    return reply.substr(prefix.size(), reply.size() - prefix.size() - 3);
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(exports)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string exports = testing::TempDir() + "bridge-exports-" + std::to_string(::getpid());
};

TEST_F(StreamedSave, PiecesAppendInOrderAndTheFileAppearsOnlyOnCommit) {
  const std::string handle = open();
  ASSERT_EQ(saver.calls.size(), 1u) << "one dialog for the whole export";
  EXPECT_EQ(saver.calls[0].name, "visits.csv");
  // "\xef\xbb\xbfa;b\n", then "c;d\n"
  EXPECT_EQ(call("dialog_save_stream_append", {{"handle", handle}, {"data", "77u/YTtiCg=="}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(call("dialog_save_stream_append", {{"handle", handle}, {"data", "YztkCg=="}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(files().size(), 1u);
  EXPECT_NE(files()[0], "visits.csv") << "the target stays untouched until commit";
  EXPECT_EQ(call("dialog_save_stream_commit", {{"handle", handle}}),
            R"({"ok":true,"value":{"path":)" + json_string(exports + "/visits.csv") + "}}");
  EXPECT_EQ(files(), std::vector<std::string>{"visits.csv"});
  std::ifstream in(exports + "/visits.csv", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\xef\xbb\xbf" "a;b\nc;d\n");
  EXPECT_EQ(std::filesystem::status(exports + "/visits.csv").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Done: the handle is spent, and a new export may begin.
  EXPECT_NE(call("dialog_save_stream_append", {{"handle", handle}, {"data", "YQ=="}}).find("inconnu"), std::string::npos);
  EXPECT_NE(open("b.csv"), handle) << "each export has its own handle";
}

TEST_F(StreamedSave, RefusesUnknownHandlesSecondExportsAndOversizedPieces) {
  const std::string handle = open();
  const std::string too_big((kMaxSaveChunkBytes / 3 + 1) * 4, 'A');
  struct Case {
    const char* command;
    std::map<std::string, std::string> args;
    const char* error;
  } cases[] = {
      {"dialog_save_stream_append", {{"handle", "export-999"}, {"data", "YQ=="}}, "inconnu"},
      {"dialog_save_stream_append", {{"data", "YQ=="}}, "inconnu"},
      {"dialog_save_stream_commit", {{"handle", "export-999"}}, "inconnu"},
      {"dialog_save_stream_append", {{"handle", handle}, {"data", too_big}}, "trop volumineux"},
      {"dialog_save_stream_append", {{"handle", handle}}, "trop volumineux"},
      {"dialog_save_stream_append", {{"handle", handle}, {"data", "not base64!"}}, "mal encodé"},
      {"dialog_save_stream_open", {{"name", "second.csv"}}, "déjà en cours"},
      {"dialog_save_stream_open", {{"name", "../x.csv"}}, "dossier"},
      {"dialog_save_file", {{"name", "other.csv"}, {"data", "YQ=="}}, "déjà ouverte"},
  };
  for (const Case& c : cases) EXPECT_NE(call(c.command, c.args).find(c.error), std::string::npos) << c.command;
  EXPECT_EQ(saver.calls.size(), 1u) << "no second dialog";
  EXPECT_NE(call("dialog_save_stream_open", {{"name", "a.csv"}}, "other").find("not allowed"), std::string::npos);
  // A refused piece leaves the export usable.
  EXPECT_EQ(call("dialog_save_stream_append", {{"handle", handle}, {"data", "YQ=="}}), R"({"ok":true,"value":null})");
}

TEST_F(StreamedSave, AbortOverflowAndExitLeaveNothingBehind) {
  // Aborted by the page.
  std::string handle = open();
  call("dialog_save_stream_append", {{"handle", handle}, {"data", "YQ=="}});
  EXPECT_EQ(call("dialog_save_stream_abort", {{"handle", handle}}), R"({"ok":true,"value":null})");
  EXPECT_TRUE(files().empty());
  EXPECT_NE(call("dialog_save_stream_commit", {{"handle", handle}}).find("inconnu"), std::string::npos);

  // Past the bound on the whole file: the export ends, nothing is kept.
  handle = open();
  const std::string piece = std::string((kMaxSaveChunkBytes / 3) * 4, 'A');
  size_t sent = 0;
  std::string reply;
  while ((reply = call("dialog_save_stream_append", {{"handle", handle}, {"data", piece}})) == R"({"ok":true,"value":null})")
    sent += kMaxSaveChunkBytes / 3 * 3;
  EXPECT_NE(reply.find("64 Mo"), std::string::npos) << reply;
  EXPECT_LE(sent, kMaxSaveStreamBytes);
  EXPECT_GT(sent + kMaxSaveChunkBytes, kMaxSaveStreamBytes);
  EXPECT_TRUE(files().empty());
  EXPECT_NE(call("dialog_save_stream_commit", {{"handle", handle}}).find("inconnu"), std::string::npos);

  // The dialog dismissed: no export, no file.
  bridge.handle({"dialog_save_stream_open", {{"name", "x.csv"}}, "main", std::string(kPageOrigin)},
                [&reply](std::string r) { reply = std::move(r); });
  saver.calls.back().done(SaveOutcome());
  EXPECT_EQ(reply, R"({"ok":true,"value":null})");

  // The program ending with an export open.
  {
    HostBridge ending{opener, credentials, records, saver};
    ending.handle({"dialog_save_stream_open", {{"name", "y.csv"}}, "main", std::string(kPageOrigin)}, [](std::string) {});
    saver.calls.back().done(SaveOutcome(exports + "/y.csv"));
    ending.handle({"dialog_save_stream_append", {{"handle", "export-1"}, {"data", "YQ=="}}, "main", std::string(kPageOrigin)},
                  [&reply](std::string r) { reply = std::move(r); });
    EXPECT_EQ(reply, R"({"ok":true,"value":null})");
    EXPECT_EQ(files().size(), 1u);
  }
  EXPECT_TRUE(files().empty());
}

TEST_F(StreamedSave, AnExportLeftByAReplacedPageIsGivenUp) {
  // Open, with a piece written, when the page is loaded anew.
  std::string handle = open();
  call("dialog_save_stream_append", {{"handle", handle}, {"data", "YQ=="}});
  bridge.page_replaced();
  EXPECT_TRUE(files().empty());
  EXPECT_NE(call("dialog_save_stream_append", {{"handle", handle}, {"data", "YQ=="}}).find("inconnu"), std::string::npos);

  // Replaced while its dialog was still open: the answer opens nothing.
  std::string reply;
  bridge.handle({"dialog_save_stream_open", {{"name", "x.csv"}}, "main", std::string(kPageOrigin)},
                [&reply](std::string r) { reply = std::move(r); });
  bridge.page_replaced();
  saver.calls.back().done(SaveOutcome(exports + "/x.csv"));
  EXPECT_EQ(reply, R"({"ok":true,"value":null})");
  EXPECT_TRUE(files().empty());

  // The new page may export again.
  handle = open("b.csv");
  EXPECT_EQ(call("dialog_save_stream_append", {{"handle", handle}, {"data", "YQ=="}}), R"({"ok":true,"value":null})");
}

struct RecordingNotifier : Notifier {
  struct Shown {
    std::string title, body, target;
  };
  std::vector<Shown> shown;
  Result<Done> notify(const std::string& title, const std::string& body, const std::string& target) override {
    shown.push_back({title, body, target});
    return Done{};
  }
};

TEST_F(Bridge, NotificationsOnlyFromTheMainWindowsOwnPageWithPlainBoundedTexts) {
  const std::map<std::string, std::string> good{
      {"title", "Nouveau robot d’IA sur «\u202fDémo\u202f»"}, {"body", "DeepSeekBot est venu.\nHier."}, {"target", R"({"siteId":"s1","view":"dashboard"})"}};
  // Without a desktop to show them, refused with a reason.
  EXPECT_EQ(call("notification_send", good), R"({"ok":false,"error":"notifications indisponibles"})");

  RecordingNotifier notifier;
  bridge.set_notifier(&notifier);
  EXPECT_NE(call("notification_send", good, "other").find("not allowed"), std::string::npos);
  EXPECT_NE(call("notification_send", good, "main", "https://evil.example").find("not allowed"), std::string::npos);
  EXPECT_NE(call("notification_send", good, "main", "").find("not allowed"), std::string::npos);
  EXPECT_TRUE(notifier.shown.empty());

  struct Case {
    const char* member;
    std::string value;
  } refused[] = {
      {"title", ""},
      {"title", std::string(kMaxNotificationTitle + 1, 'a')},
      {"title", "deux\nlignes"},
      {"body", "nul\x01"},
      {"body", std::string(kMaxNotificationBody + 1, 'a')},
      {"body", "\xc3"},              // a cut sequence
      {"body", "\xc0\xaf"},         // an overlong "/"
      {"body", "\xed\xa0\x80"},    // a surrogate
      {"target", std::string(kMaxNotificationTarget + 1, 'a')},
      {"target", "\x7f"},
  };
  for (const Case& c : refused) {
    auto args = good;
    args[c.member] = c.value;
    EXPECT_NE(call("notification_send", args).find(R"("ok":false)"), std::string::npos) << c.member << " " << c.value;
  }
  for (const char* absent : {"title", "body", "target"}) {
    auto args = good;
    args.erase(absent);
    EXPECT_NE(call("notification_send", args).find(R"("ok":false)"), std::string::npos) << absent;
  }
  EXPECT_TRUE(notifier.shown.empty());

  EXPECT_EQ(call("notification_send", good), R"({"ok":true,"value":null})");
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].title, good.at("title"));
  EXPECT_EQ(notifier.shown[0].body, good.at("body"));
  EXPECT_EQ(notifier.shown[0].target, good.at("target"));
  bridge.set_notifier(nullptr);
}

TEST(Base64, DecodesStandardTextAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* bytes;  // nullptr: refused
  } cases[] = {
      {"", ""},         {"YQ==", "a"},   {"YWI=", "ab"},  {"YWJj", "abc"}, {"+/+/", "\xfb\xff\xbf"},
      {"YQ=", nullptr}, {"Y===", nullptr}, {"YQ==YWJj", nullptr}, {"YW\nJj", nullptr}, {"YW-j", nullptr},
  };
  for (const Case& c : cases) {
    Result<std::vector<unsigned char>> r = decode_base64(c.text);
    if (!c.bytes) {
      EXPECT_FALSE(r) << c.text;
      continue;
    }
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(std::string(r.value().begin(), r.value().end()), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace crawlwatch
