#pragma once
// The video self-test for support: checks the GStreamer installation and decodes the first
// picture at 1 s of a file with each GStreamer backend, then writes a short French report to
// the temporary folder and the standard output.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vexo {

// The elements the report looks up, in its order.
inline constexpr std::string_view kSelfTestElements[] = {
    "qtdemux",    "h264parse",        "h265parse",    "nvh265dec",         "vah265dec",
    "avdec_h265", "cudaconvertscale", "vapostproc",   "videoconvertscale", "appsink",
    "aacparse",   "avdec_aac",        "audioconvert", "audioresample",     "autoaudiosink"};

// The backends tried, in this order.
inline constexpr std::uint8_t kSelfTestBackends[] = {1, 0, 2};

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
