#pragma once
// Camera recordings for the attach tests: a VBOX log written by hand whose clock is known to
// the second, naming a generated clip beside it as its video, and a session whose clock is
// placed against it.

#include <filesystem>
#include <string>

#include "data/dataset.h"

namespace vexo::testing {

// 12/05/2023 10:00:00 UTC: the log's first sample.
inline constexpr double kCameraStartUtc = 1683849600.0 + 36000.0;
// The log's last sample is this long after its first.
inline constexpr double kCameraLengthS = 10.0;

// "run.vbo" in `dir`: 11 rows a second apart from kCameraStartUtc, with its video
// "run_0001.mp4" (a generated clip) beside it when `with_video`.
std::filesystem::path write_camera_log(const std::filesystem::path& dir, bool with_video = true);

// A GoPro video in `dir` whose telemetry is a real camera's GPS5 track with its GPS clock,
// one payload per sample: its time 0 is 2019-02-24 11:19:55.644 UTC.
std::filesystem::path write_clocked_gopro(const std::filesystem::path& dir);
inline constexpr double kGoproStartUtc = 1551007195.644;

// A session `length_s` long sampled every second whose clock starts at `start_utc`.
Dataset clocked_session(double start_utc, int length_s = 3600,
                        std::string source = "/logs/base run.csv");

}  // namespace vexo::testing
