/*
 * Checks the start-up sequence: the context is built from the manifest on a thread with a chosen
 * stack size, then handed to the function that runs the application. StartupPlan holds these steps
 * as replaceable functions, so a test can make one step fail without opening a display. Fatal
 * failures are expected to end the process with status 101 and a message.
 */
#include <gtest/gtest.h>

#include "context.hpp"
#include "startup.hpp"

namespace crawlwatch {
namespace {

TEST(Context, BuildsFromTheCompiledInManifest) {
  Result<AppContext> context = build_context();
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_EQ(context.value().version.major, 1u);
  EXPECT_EQ(context.value().version.minor, 0u);
  EXPECT_EQ(context.value().version.patch, 0u);
  EXPECT_EQ(context.value().dev_server.port, 1420);
  EXPECT_EQ(context.value().default_icon.rgba.size(), 32u * 32u * 4u);
  EXPECT_EQ(context.value().manifest.windows[0].label, "main");
}

// Each copy of the valid manifest has one field spoilt, so the failure can come only from that
// field.
TEST(Context, BadVersionOrAddressFails) {
  Manifest bad_version = kManifest;
  bad_version.package.version = "1.0";
  EXPECT_FALSE(build_context(bad_version).ok());
  Manifest bad_address = kManifest;
  bad_address.build.dev_server = "localhost 1420";
  EXPECT_FALSE(build_context(bad_address).ok());
}

TEST(SemVer, Parsing) {
  EXPECT_TRUE(parse_semver("1.0.0").ok());
  EXPECT_EQ(parse_semver("2.10.3-rc.1+build.5").value().pre_release, "rc.1");
  // In turn: too few parts, a leading zero, too many parts, letters, an empty pre-release and no
  // text.
  for (const char* bad : {"1.0", "01.0.0", "1.0.0.0", "a.b.c", "1.0.0-", ""})
    EXPECT_FALSE(parse_semver(bad).ok()) << bad;
}

TEST(StartupThread, RunsWithTheRequestedStack) {
  std::optional<Result<AppContext>> out;
  size_t seen = 0;
  // The lambda writes to seen by reference and the result lands in out; both are read right after
  // the call, so it must return only once the thread has finished.
  ASSERT_TRUE(run_on_startup_thread(kStartupStackSize, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &seen);
    pthread_attr_destroy(&attr);
    return build_context();
  }, out));
  EXPECT_EQ(seen, kStartupStackSize);
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(out->ok());
}

// Supplies a real context but a stub in place of the application, whose 0 stands for the loop's
// status.
StartupPlan plan_that_never_builds_the_app() {
  StartupPlan plan;
  plan.build_context = [] { return build_context(); };
  plan.build_and_run = [](AppContext) -> Result<int> { return 0; };
  return plan;
}

TEST(StartupDeathTest, ThreadCreationFailureIsFatal) {
  StartupPlan plan = plan_that_never_builds_the_app();
  plan.stack_size = SIZE_MAX / 2;  // no system can give a stack this large
  // EXPECT_EXIT runs start in a child process, so the exit does not end the test program, and
  // matches the text against its stderr.
  EXPECT_EXIT(start(plan), testing::ExitedWithCode(101), "unable to create thread with 8MiB stack");
}

TEST(StartupDeathTest, ContextFailureIsFatal) {
  StartupPlan plan = plan_that_never_builds_the_app();
  plan.build_context = [] { return Result<AppContext>(Error{"bad manifest"}); };
  EXPECT_EXIT(start(plan), testing::ExitedWithCode(101), "building the application context failed: bad manifest");
}

TEST(StartupDeathTest, AppBuildFailureIsFatal) {
  StartupPlan plan = plan_that_never_builds_the_app();
  plan.build_and_run = [](AppContext) -> Result<int> { return Error{"cannot open the display"}; };
  EXPECT_EXIT(start(plan), testing::ExitedWithCode(101), "running the Crawlwatch Dashboard application: cannot open the display");
}

TEST(Startup, NormalEndReturnsTheLoopStatus) {
  EXPECT_EQ(start(plan_that_never_builds_the_app()), 0);
}

}  // namespace
}  // namespace crawlwatch
