#pragma once
// Where a camera video lies and how its clock meets the telemetry's: what a video window, a
// compared file and a video place are built from.

#include <filesystem>
#include <optional>

namespace vexo {

struct VideoSource {
  std::filesystem::path path;
  // UTC seconds of the video time 0's telemetry instant, when the camera's clock is absolute.
  std::optional<double> epoch_utc;
  // Added to the session-derived time to give the video time.
  double offset_s = 0.0;
  bool spherical = false;  // a 360-degree recording
  bool operator==(const VideoSource&) const = default;
};

}  // namespace vexo
