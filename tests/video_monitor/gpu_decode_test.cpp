// The decode-engine utilisation from nvidia-smi: its output as a table, then a stand-in tool
// written by the test.
#include "video_monitor/gpu_decode.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"
#include "video_monitor/stand_in_tool.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

TEST(GpuDecode, SumsTheCardsThatReport) {
  struct Case {
    const char* output;
    std::optional<double> sum;
  };
  // Cards without a reading are skipped, so 40 and [N/A] give 40. When no line holds a number the
  // result is empty and not 0, which keeps an idle decoder, a real 0, apart from an unknown one.
  const Case cases[] = {
      {"12.5\n3.5\n", 16.0},
      {"7\n", 7.0},
      {" 0 \r\n", 0.0},
      {"40\n[N/A]\n", 40.0},
      {"[N/A]\n[Not Supported]\n", std::nullopt},
      {"", std::nullopt},
      {"\n\n", std::nullopt},
      {"12 %\n", std::nullopt},  // units were asked away: anything else is not a reading
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(parse_decoder_utilisation(c.output), c.sum);
  }
}

fs::path fake_tool(const fs::path& dir, const std::string& body) {
  return testing::write_stand_in(dir / "nvidia-smi", body);
}

TEST(GpuDecode, ReadsTheToolOnlyWhenItSucceeds) {
  struct Case {
    const char* body;
    std::optional<double> value;
  };
  // The first script prints only if both arguments are exactly the expected ones, so the sum of 30
  // also proves how the tool is called. The second prints an error and exits with 9, which must
  // give no value.
  const Case cases[] = {
      {"[ \"$1\" = --query-gpu=utilization.decoder ] && [ \"$2\" = "
       "--format=csv,noheader,nounits ] && printf '25\\n5\\n'",
       30.0},
      {"echo 'NVIDIA-SMI has failed because it could not communicate with the NVIDIA driver.'; "
       "exit 9",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TempDir dir("nvidia_smi");
    EXPECT_EQ(gpu_decode_utilisation(fake_tool(dir, c.body)), c.value);
  }
  TempDir dir("nvidia_smi_missing");
  // A path where no tool exists and no path at all both give an empty result.
  EXPECT_EQ(gpu_decode_utilisation(dir / "nvidia-smi"), std::nullopt);
  EXPECT_EQ(gpu_decode_utilisation(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace vexo
