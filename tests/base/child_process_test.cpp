#include "base/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace vexo {
namespace {

Result<ChildProcess> shell(const std::string& script, ChildPipes pipes = {}) {
  return spawn_child("/bin/sh", {"-c", script}, pipes);
}

TEST(ChildProcess, WaitGivesTheExitStatusOrOneHundredTwentyEightPlusTheSignal) {
  struct Case {
    const char* script;
    int status;
    std::optional<int> signal;
  };
  const Case cases[] = {
      {"exit 0", 0, std::nullopt},
      {"exit 3", 3, std::nullopt},
      // An exit status above 128 is told apart from a signal.
      {"exit 137", 137, std::nullopt},
      {"kill -9 $$", 128 + 9, 9},
      {"kill -15 $$", 128 + 15, 15},
  };
  for (const auto& c : cases) {
    auto child = shell(c.script);
    ASSERT_TRUE(child.ok()) << c.script;
    EXPECT_EQ(child->wait(), c.status) << c.script;
    // A reaped child keeps its status and is not waited for again.
    EXPECT_EQ(child->wait(), c.status) << c.script;
    EXPECT_EQ(child->try_wait(), c.status) << c.script;
    EXPECT_EQ(child->ending_signal(), c.signal) << c.script;
  }
}

TEST(ChildProcess, ArgumentsReachTheChildAsTheyAreWithoutAShell) {
  // Spaces, quotes and a glob would each be changed by a shell.
  auto child = spawn_child("/bin/echo", {"a b", "'q'", "*", "$HOME"});
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(read_to_end(child->take_stdout()), "a b 'q' * $HOME\n");
  EXPECT_EQ(child->wait(), 0);
}

TEST(ChildProcess, StandardErrorHasItsOwnPipeAndStandardInputIsEmpty) {
  auto child = shell("cat; echo out; echo err >&2");
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(read_to_end(child->take_stdout()), "out\n");
  EXPECT_EQ(read_to_end(child->take_stderr()), "err\n");
  EXPECT_EQ(child->wait(), 0);
}

TEST(ChildProcess, PipesNotAskedForAreNotMade) {
  auto child = shell("exit 0", ChildPipes{.capture_stdout = false, .capture_stderr = false});
  ASSERT_TRUE(child.ok());
  EXPECT_FALSE(child->take_stdout());
  EXPECT_FALSE(child->take_stderr());
  EXPECT_EQ(child->wait(), 0);
}

TEST(ChildProcess, TheChildInheritsNoOtherDescriptor) {
  // An inheritable descriptor of ours: the child must still see only 0, 1 and 2.
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 3);
  auto child = shell("ls /proc/self/fd");
  ::close(fd);
  ASSERT_TRUE(child.ok());
  // `ls` itself holds one descriptor open on the folder it lists.
  const std::string listed = read_to_end(child->take_stdout());
  EXPECT_EQ(listed, "0\n1\n2\n3\n");
  EXPECT_EQ(child->wait(), 0);
}

TEST(ChildProcess, AProgramThatCannotRunIsAnErrorWithTheSystemText) {
  auto missing = spawn_child("/nonexistent/program", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");

  // Without any execute bit even root may not run it.
  char path[] = "/tmp/vexo-child-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ::chmod(path, 0644);
  auto not_executable = spawn_child(path, {});
  ::unlink(path);
  ASSERT_FALSE(not_executable.ok());
  EXPECT_EQ(not_executable.error(), "Permission denied");
}

TEST(ChildProcess, ReleaseKillsARunningChildAndItsPipesEnd) {
  auto child = shell("exec sleep 1000");
  ASSERT_TRUE(child.ok());
  UniqueFd out = child->take_stdout();
  EXPECT_FALSE(child->try_wait().has_value());
  child->release();
  EXPECT_FALSE(child->running());
  EXPECT_EQ(read_to_end(out), "");  // the write end died with the child
}

TEST(ChildProcess, DroppingTheOwnerKillsTheChild) {
  UniqueFd out;
  {
    auto child = shell("exec sleep 1000");
    ASSERT_TRUE(child.ok());
    out = child->take_stdout();
  }
  EXPECT_EQ(read_to_end(out), "");
}

}  // namespace
}  // namespace vexo
