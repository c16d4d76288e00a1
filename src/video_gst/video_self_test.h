#pragma once
// The video self-test for support: checks the GStreamer installation and decodes the first
// picture at 1 s of a file with each GStreamer backend, then writes a short French report to
// the temporary folder and the standard output.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "base/channel.h"
#include "kelo-video/backends.h"
#include "kelo-video/nv12.h"

namespace vexo {

// The elements the report looks up, in its order.
inline constexpr std::string_view kSelfTestElements[] = {
    "qtdemux",    "h264parse",        "h265parse",    "nvh265dec",         "vah265dec",
    "avdec_h265", "cudaconvertscale", "vapostproc",   "videoconvertscale", "appsink",
    "aacparse",   "avdec_aac",        "audioconvert", "audioresample",     "autoaudiosink"};

// The backends tried, in this order.
inline constexpr std::uint8_t kSelfTestBackends[] = {1, 0, 2};

struct SelfTestAttempt {
  std::string outcome;  // the text after the backend's label
  bool decoded = false;
};

// The attempt's clock: steady time and a real sleep, unless a test steps them.
struct SelfTestClock {
  std::chrono::steady_clock::time_point started;
  std::function<std::chrono::steady_clock::time_point()> now = [] {
    return std::chrono::steady_clock::now();
  };
  std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
};

// Looks at the started pipeline's channel every 5 ms until a picture, its close (with or
// without an error), or more than `frame_limit` whole seconds since the attempt began.
SelfTestAttempt wait_first_frame(BoundedReceiver<kelo::video::Nv12Frame>& frames,
                                 kelo::video::SharedText& first_error, const SelfTestClock& clock,
                                 std::chrono::seconds frame_limit);

// "{label} {outcome}" with the label padded with spaces to 26 characters.
std::string self_test_backend_line(std::string_view label, std::string_view outcome);

// "image W×H à T s, en E s".
std::string self_test_frame_outcome(std::uint32_t width, std::uint32_t height, double time_s,
                                    double elapsed_s);

// Builds the report, without writing or printing it; the exit status goes to `status`.
std::string video_self_test_report(const std::string& path, int& status,
                                   std::chrono::seconds frame_limit = std::chrono::seconds(20));

// The report file, overwritten at each run.
std::filesystem::path self_test_report_path();

// Builds the report, writes it (a failure is ignored), prints it; 0 when a backend decoded a
// picture, else 1.
int run_video_self_test(const std::string& path);

}  // namespace vexo
