// Runs of the monitor's tools through stand-ins: both outputs read whole however large, the
// exit status kept, and a stop request cutting short a tool that never ends.
#include "video_monitor/tool_run.h"

#include <gtest/gtest.h>

#include <thread>

#include "testing/temp_dir.h"
#include "video_monitor/stand_in_tool.h"

namespace vexo {
namespace {

TEST(ToolRun, ReadsBothOutputsWholeAndTheStatus) {
  TempDir dir("tool_run");
  // 300 kB on each pipe, several times a pipe's buffer, interleaved.
  const auto tool =
      testing::write_stand_in(dir / "tool",
                              "i=0; while [ $i -lt 3000 ]; do\n"
                              "  printf '%099d\\n' $i; printf '%099d\\n' $i >&2; i=$((i+1))\n"
                              "done\nexit 3");
  const std::optional<ToolOutput> run = run_tool(tool, {});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 3);
  EXPECT_EQ(run->out.size(), 300'000u);
  EXPECT_EQ(run->err.size(), 300'000u);
  EXPECT_FALSE(run_tool(dir / "missing", {}));
}

TEST(ToolRun, AStopRequestEndsAToolThatHangs) {
  TempDir dir("tool_hang");
  const auto tool = testing::write_stand_in(dir / "tool", "echo started; exec sleep 3600");
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  EXPECT_FALSE(run_tool(tool, {}, stop.get_token()));
}

}  // namespace
}  // namespace vexo
