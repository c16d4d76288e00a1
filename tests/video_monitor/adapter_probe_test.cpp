// Which adapters ffmpeg can open: the driver line of its log and the vendor id of sysfs as
// tables, then the probe over render nodes and a stand-in ffmpeg written by the test, which
// logs each run and opens only the nodes it is told to.
#include "video_monitor/adapter_probe.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"
#include "video_monitor/stand_in_tool.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

TEST(AdapterProbe, DriverNameFromTheLog) {
  struct Case {
    const char* log;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"[AVHWDeviceContext @ 0x5581] libva: VA-API version 1.17.0\n"
       "[AVHWDeviceContext @ 0x5581] VAAPI driver: Intel iHD driver for Intel(R) Gen Graphics - "
       "23.1.1 ().\n"
       "[AVHWDeviceContext @ 0x5581] Driver not found in known nonstandard list, using standard "
       "behaviour.\n",
       "Intel iHD driver for Intel(R) Gen Graphics - 23.1.1 ()"},
      {"VAAPI driver: Mesa Gallium driver 22.3.6 for AMD Radeon RX 6600 (navi23, LLVM 15.0.6, "
       "DRM 3.49, 6.1.0-18-amd64).\r\n",
       "Mesa Gallium driver 22.3.6 for AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, "
       "6.1.0-18-amd64)"},
      {"VAAPI driver:   .\nVAAPI driver: second\n", "second"},  // the first non-empty one
      {"Opened VA display via DRM: /dev/dri/renderD128.\n", std::nullopt},
      {"VAAPI driver:\n", std::nullopt},  // no blank after the colon: not the line
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    EXPECT_EQ(vaapi_driver_name(c.log), c.name);
  }
}

TEST(AdapterProbe, VendorIdFromSysfs) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> id;
  };
  const Case cases[] = {
      {"0x10de\n", 0x10DE}, {"0x8086", 0x8086},          {"1002\n", 0x1002},
      {" 0XFFFF ", 0xFFFF}, {"0x10000\n", std::nullopt}, {"0x\n", std::nullopt},
      {"", std::nullopt},   {"0x10dg", std::nullopt},    {"-0x1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_pci_vendor(c.text), c.id);
  }
}

// A stand-in for ffmpeg: appends its device argument to `log`, prints a driver line for the
// nodes listed in `opens` and exits 0 for them, 1 for the others.
fs::path fake_ffmpeg(const fs::path& dir, const std::string& opens,
                     const std::string& driver_line) {
  return testing::write_stand_in(dir / "ffmpeg",
                                 "dev=$5\n"
                                 "echo \"$dev\" >> '" +
                                     (dir / "log").string() +
                                     "'\n"
                                     "case \"$dev\" in\n"
                                     "  " +
                                     opens + ") echo '" + driver_line +
                                     "' >&2; exit 0;;\n"
                                     "esac\n"
                                     "echo 'Device creation failed: -5.' >&2\n"
                                     "exit 1");
}

std::vector<std::string> log_lines(const fs::path& dir) {
  std::vector<std::string> lines;
  std::ifstream in(dir / "log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Render nodes as plain files, each with a sysfs device folder.
DrmSource fake_drm(const fs::path& dir, int nodes, const char* vendor, const char* driver) {
  DrmSource drm{dir / "dev", dir / "class"};
  fs::create_directories(drm.dev_dir);
  for (int n = 0; n < nodes; ++n) {
    const std::string name = "renderD" + std::to_string(128 + n);
    std::ofstream(drm.dev_dir / name).put('\0');
    const fs::path device = drm.class_dir / name / "device";
    fs::create_directories(device);
    if (vendor) std::ofstream(device / "vendor") << vendor;
    if (driver) {
      fs::create_directories(dir / "drivers" / driver);
      fs::create_directory_symlink(dir / "drivers" / driver, device / "driver");
    }
  }
  return drm;
}

TEST(AdapterProbe, StopsAtTheFirstNodeThatDoesNotOpen) {
  TempDir dir("adapters");
  const DrmSource drm = fake_drm(dir, 3, "0x10de\n", "nvidia");
  const fs::path ffmpeg =
      fake_ffmpeg(dir, "*/renderD128",
                  "[AVHWDeviceContext @ 0x1] VAAPI driver: VA-API NVDEC driver [direct backend].");
  const std::vector<GpuAdapter> adapters = probe_adapters(ffmpeg, drm);
  const std::vector<GpuAdapter> expected = {{"VA-API NVDEC driver [direct backend]", 0x10DE}};
  EXPECT_EQ(adapters, expected);
  // No third run: renderD130 exists but is never tried.
  const std::vector<std::string> runs = log_lines(dir);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], "vaapi=d:" + (drm.dev_dir / "renderD128").string());
  EXPECT_EQ(runs[1], "vaapi=d:" + (drm.dev_dir / "renderD129").string());
}

TEST(AdapterProbe, NamesFallBackToTheKernelDriverThenTheNode) {
  struct Case {
    const char* vendor;
    const char* driver;
    GpuAdapter adapter;
  };
  const Case cases[] = {
      {"0x8086\n", "i915", {"i915", 0x8086}},
      {nullptr, nullptr, {"renderD128", 0}},
      {"0x123456\n", "amdgpu", {"amdgpu", 0}},  // an unreadable vendor id
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter.name);
    TempDir dir("adapter_names");
    const DrmSource drm = fake_drm(dir, 1, c.vendor, c.driver);
    const fs::path ffmpeg = fake_ffmpeg(dir, "*", "no driver line here");
    const std::vector<GpuAdapter> adapters = probe_adapters(ffmpeg, drm);
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0], c.adapter);
  }
}

TEST(AdapterProbe, NothingRunsWithoutANodeOrWithoutFfmpeg) {
  TempDir dir("adapters_none");
  const DrmSource drm = fake_drm(dir, 0, nullptr, nullptr);
  const fs::path ffmpeg = fake_ffmpeg(dir, "*", "VAAPI driver: x");
  EXPECT_TRUE(probe_adapters(ffmpeg, drm).empty());
  EXPECT_TRUE(log_lines(dir).empty());
  const DrmSource one = fake_drm(dir / "one", 1, "0x1002", nullptr);
  EXPECT_TRUE(probe_adapters(dir / "no-such-ffmpeg", one).empty());
}

TEST(AdapterProbe, FourNodesAtMost) {
  TempDir dir("adapters_four");
  const DrmSource drm = fake_drm(dir, 5, "0x1002", "amdgpu");
  const fs::path ffmpeg = fake_ffmpeg(dir, "*", "VAAPI driver: radeonsi.");
  EXPECT_EQ(probe_adapters(ffmpeg, drm).size(), 4u);
  EXPECT_EQ(log_lines(dir).size(), 4u);
}

}  // namespace
}  // namespace vexo
