/*
 * Checks RecordFolder, atomic file writing and damage detection against real files in a temporary
 * directory. The tests plant links, folders, oversized files or bad storage files, then look at
 * the disk as well as at the returned results. Times are passed in as plain seconds, so the dated
 * names of files set aside can be compared exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "services/record_folder.hpp"

namespace crawlwatch {
namespace {

namespace fs = std::filesystem;

// Yields an empty string when the file cannot be opened, so a missing file shows up as a mismatch
// with the text expected.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Clears the tree before as well as after a test, so remains of an aborted run cannot leak in. The
// process id separates test processes running at once. The folder itself is not created here:
// tests that plant files make it first, the others leave that to RecordFolder.
class Folder : public testing::Test {
 protected:
  void SetUp() override { fs::remove_all(root); }
  void TearDown() override { fs::remove_all(root); }
  fs::path root = fs::path(testing::TempDir()) / ("record-folder-" + std::to_string(::getpid()));
  fs::path folder = root / "data" / "io.crawlwatch.crawlwatch-dashboard";
};

TEST(DamagedName, IsDatedInUtc) {
  EXPECT_EQ(damaged_record_name(1797386584), "crawlwatch-dashboard-storage-damaged-2026-12-16T02-03-04Z.json");
}

TEST_F(Folder, CopyIsCreatedReplacedWholeAndLeavesNoTemporaryFile) {
  RecordFolder records(folder.string());
  // Not even the folder exists yet: that is a successful read without text, not an error.
  ASSERT_TRUE(records.read_copy(0));
  EXPECT_FALSE(records.read_copy(0).value().text.has_value());
  ASSERT_TRUE(records.write_copy("first"));
  ASSERT_TRUE(records.write_copy("second, longer"));
  EXPECT_EQ(records.read_copy(0).value().text, std::optional<std::string>("second, longer"));
  EXPECT_EQ(read(folder / kRecordCopyName), "second, longer");
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1);
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Any name a save dialog accepts (255 bytes) can be written, with exactly the
// mode asked whatever the umask.
TEST_F(Folder, LongNamesAndExactModes) {
  fs::create_directories(folder);
  // Under 077 a file created with mode 0644 would end up as 0600, so the first case passes only if
  // the writer overrides the umask.
  const mode_t before = ::umask(077);
  for (auto [length, mode] : {std::pair{255, 0644u}, std::pair{12, 0600u}}) {
    // 251 letters plus the four characters of ".csv" make 255 bytes, so a temporary name made by
    // lengthening the target's would not fit.
    const fs::path target = folder / (std::string(length - 4, 'n') + ".csv");
    Result<Done> written = write_file_atomically(target.string(), "a;b\n", mode);
    ASSERT_TRUE(written) << length << ": " << written.error();
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode) << length;
  }
  ::umask(before);
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2) << "no temporary file left";
}

TEST_F(Folder, DamagedRecordsAreKeptAsideWithoutReplacingEachOther) {
  RecordFolder records(folder.string());
  // The same second twice forces a name clash, which the second call settles with "-2" before the
  // extension.
  auto first = records.keep_damaged("garbage 1", 1797386584);
  auto second = records.keep_damaged("garbage 2", 1797386584);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.value(), "crawlwatch-dashboard-storage-damaged-2026-12-16T02-03-04Z.json");
  EXPECT_EQ(second.value(), "crawlwatch-dashboard-storage-damaged-2026-12-16T02-03-04Z-2.json");
  EXPECT_EQ(read(folder / first.value()), "garbage 1");
  EXPECT_EQ(read(folder / second.value()), "garbage 2");
}

// Only a regular file of a record's size is read as the copy: a link (to a
// file planted elsewhere), a folder or a file too large to be ours is moved
// aside under a dated name, and what it pointed to is left untouched.
TEST_F(Folder, WhatIsNoCopyOfOursIsSetAsideUnread) {
  fs::create_directories(folder);
  const fs::path copy = folder / kRecordCopyName;
  const fs::path planted = folder.parent_path() / "planted.json";
  std::ofstream(planted) << R"({"state":{"sites":[{"id":"x","name":"Planté","url":"https://evil.example"}]},"version":0})";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"link", [&] { fs::create_symlink(planted, copy); }},
      {"folder", [&] { fs::create_directory(copy); }},
      {"too large",
       [&] {
         std::ofstream(copy) << "x";
         // One byte over the limit. The stream above was a temporary, closed at the end of its
         // statement, so nothing is written after the resize.
         fs::resize_file(copy, kMaxRecordCopyBytes + 1);
       }},
  };
  RecordFolder records(folder.string());
  std::time_t when = 1797386584;
  for (const Case& c : cases) {
    c.make();
    Result<CopyRead> read = records.read_copy(when);
    ASSERT_TRUE(read) << c.what << ": " << read.error();
    EXPECT_FALSE(read.value().text) << c.what;
    ASSERT_TRUE(read.value().set_aside) << c.what;
    // symlink_status looks at the link itself; plain exists() on the path would follow it and
    // judge the planted file.
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder / *read.value().set_aside))) << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy))) << c.what;
    // The place is free again for a real copy.
    ASSERT_TRUE(records.write_copy("{}")) << c.what;
    EXPECT_EQ(records.read_copy(when).value().text, std::optional<std::string>("{}")) << c.what;
    fs::remove(copy);
    ++when;
  }
  EXPECT_EQ(read(planted).substr(0, 9), R"({"state":)");
}

TEST_F(Folder, SaysPlainlyWhatStandsInTheWay) {
  fs::create_directories(folder.parent_path());
  std::ofstream(folder) << "not a folder";
  RecordFolder records(folder.string());
  Result<Done> writable = records.check_writable();
  ASSERT_FALSE(writable);
  EXPECT_EQ(writable.error(), "Le dossier de données « " + folder.string() + " » : un fichier occupe la place d’un dossier");
  EXPECT_FALSE(records.write_copy("x"));
  EXPECT_EQ(read(folder), "not a folder");

  RecordFolder beneath((folder / "deeper").string());
  EXPECT_FALSE(beneath.check_writable());
}

TEST_F(Folder, AFolderThatRefusesWritesIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  RecordFolder records(folder.string());
  ASSERT_TRUE(records.write_copy("kept"));
  // Read and search rights stay, so the old copy can still be read below, but no entry can be
  // created.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(records.check_writable());
  Result<Done> write = records.write_copy("lost?");
  ASSERT_FALSE(write);
  EXPECT_NE(write.error().find("accès refusé"), std::string::npos) << write.error();
  EXPECT_EQ(records.read_copy(0).value().text, std::optional<std::string>("kept"));
  // Without write permission TearDown could not remove the file inside.
  fs::permissions(folder, fs::perms::owner_all);
}

// Builds the 100-byte header of a SQLite database, big-endian: 4096 becomes 0x10 0x00 at offset
// 16, three pages become 00 00 00 03 at offset 28. Offsets 24 and 92 get the same number, because
// SQLite trusts the page count only when those two agree.
std::string sqlite_head(unsigned page_size, unsigned pages) {
  std::string h("SQLite format 3\0", 16);
  h.resize(100, '\0');
  h[16] = static_cast<char>(page_size >> 8);
  h[17] = static_cast<char>(page_size & 255);
  for (int i = 0; i < 4; ++i) h[28 + i] = h[24 + i] = h[92 + i] = static_cast<char>((pages >> (8 * (3 - i))) & 255);
  return h;
}

TEST(StorageFile, DamageIsAWrongMagicOrLessThanAPage) {
  EXPECT_FALSE(storage_file_damaged(sqlite_head(4096, 3), 3 * 4096, false));
  EXPECT_FALSE(storage_file_damaged("", 0, false));  // nothing there to keep
  EXPECT_TRUE(storage_file_damaged(sqlite_head(4096, 3), 100, false));
  // Shorter than announced happens after a checkpoint cut short; the log holds the rest.
  EXPECT_FALSE(storage_file_damaged(sqlite_head(4096, 3), 2 * 4096, false));
  EXPECT_TRUE(storage_file_damaged(std::string(100, 'Z'), 4096, false));
  // 1000 is no power of two, so the page size is invalid although the length equals one such page.
  EXPECT_TRUE(storage_file_damaged(sqlite_head(1000, 1), 1000, false));
  // With true the head is judged as a write-ahead log: its four magic bytes plus 28 zeros pass,
  // though the database magic is absent.
  EXPECT_FALSE(storage_file_damaged(std::string("\x37\x7f\x06\x82") + std::string(28, '\0'), 4128, true));
  EXPECT_TRUE(storage_file_damaged(std::string(32, 'Z'), 4128, true));
}

TEST_F(Folder, DamagedStorageFilesAreSetAsideBeforeTheEngineOpensThem) {
  fs::create_directories(folder / "localstorage");
  std::ofstream(folder / "localstorage" / "crawlwatch_localhost_0.localstorage") << std::string(100, 'Z');
  std::string good = sqlite_head(512, 1);
  good.resize(512, '\0');
  std::ofstream(folder / "localstorage" / "other_0.localstorage") << good;
  RecordFolder records(folder.string());
  EXPECT_EQ(records.set_aside_damaged_storage(1797386584),
            std::vector<std::string>{"crawlwatch_localhost_0.localstorage-damaged-2026-12-16T02-03-04Z"});
  EXPECT_EQ(read(folder / "localstorage" / "crawlwatch_localhost_0.localstorage-damaged-2026-12-16T02-03-04Z"),
            std::string(100, 'Z'));
  EXPECT_TRUE(fs::exists(folder / "localstorage" / "other_0.localstorage"));
  // The renamed file still holds bad bytes in the same folder, yet a second pass must not set it
  // aside again.
  EXPECT_TRUE(records.set_aside_damaged_storage(1797386584).empty());
}

}  // namespace
}  // namespace crawlwatch
