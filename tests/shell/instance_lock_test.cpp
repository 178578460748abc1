#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "services/instance_lock.hpp"

namespace crawlwatch {
namespace {

namespace fs = std::filesystem;

// Each open of the lock file is its own holder, as a second process is.
TEST(InstanceLock, OneHolderAtATimeAndFreedWithIt) {
  const fs::path root = fs::path(testing::TempDir()) / ("instance-lock-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::string folder = (root / "data" / "app").string();
  {
    std::optional<InstanceLock> first;
    {
      Result<InstanceLock> taken = InstanceLock::take(folder);
      ASSERT_TRUE(taken) << taken.error();
      first.emplace(std::move(taken.value()));
    }
    Result<InstanceLock> second = InstanceLock::take(folder);
    ASSERT_FALSE(second);
    EXPECT_TRUE(InstanceLock::held_elsewhere(second.error()));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  EXPECT_TRUE(InstanceLock::take(folder)) << "free once the first holder is gone";
  fs::remove_all(root);
}

}  // namespace
}  // namespace crawlwatch
