// Counting processes by name with their resident memory: a /proc tree written by the test,
// and this test process in the real one.

#include "video_decode/process_usage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

void fake_process(const fs::path& root, const std::string& pid, const std::string& comm,
                  const std::string& status) {
  fs::create_directories(root / pid);
  std::ofstream(root / pid / "comm") << comm << "\n";
  if (!status.empty()) std::ofstream(root / pid / "status") << status;
}

TEST(ProcessUsage, CountsProcessesOfTheNameAndTheirMemory) {
  TempDir root("proc");
  fake_process(root, "100", "ffmpeg", "Name:\tffmpeg\nVmPeak:\t 99999 kB\nVmRSS:\t   10240 kB\n");
  fake_process(root, "200", "ffmpeg", "Name:\tffmpeg\nVmRSS:\t    5120 kB\nVmSwap:\t 7 kB\n");
  fake_process(root, "300", "ffmpeg", "Name:\tffmpeg\nState:\tZ (zombie)\n");  // no VmRSS
  fake_process(root, "400", "ffmpeg", "");                                     // no status
  fake_process(root, "500", "ffmpeg-6", "VmRSS:\t 1000 kB\n");
  fake_process(root, "600", "FFMPEG", "VmRSS:\t 1000 kB\n");
  fake_process(root, "700", "vexoviewer", "VmRSS:\t 2048 kB\n");
  // A link to a process already listed, as /proc/self is, and a folder that is no process.
  fs::create_directory_symlink(root / "100", root / "self");
  fake_process(root, "sys", "ffmpeg", "VmRSS:\t 1000 kB\n");

  const ProcessUsage ffmpeg = process_usage_in(root, kFfmpegProcessName);
  EXPECT_EQ(ffmpeg.count, 4u);
  EXPECT_DOUBLE_EQ(ffmpeg.memory_mib, 15.0);
  const ProcessUsage app = process_usage_in(root, kProgramProcessName);
  EXPECT_EQ(app.count, 1u);
  EXPECT_DOUBLE_EQ(app.memory_mib, 2.0);
  const ProcessUsage none = process_usage_in(root, "gst-launch");
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.memory_mib, 0.0);
  EXPECT_EQ(process_usage_in(root / "missing", "ffmpeg").count, 0u);
}

TEST(ProcessUsage, FindsThisTestProcess) {
  std::string own;
  std::getline(std::ifstream("/proc/self/comm"), own);
  ASSERT_FALSE(own.empty());
  const ProcessUsage u = process_usage(own);
  // Other copies of this executable may be running tests beside this one.
  EXPECT_GE(u.count, 1u);
  EXPECT_GT(u.memory_mib, 0.5);
}

}  // namespace
}  // namespace vexo
