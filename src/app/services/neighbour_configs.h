#pragma once
// Records of neighbouring features that the shell holds, moves and saves but does not
// compute: the engine-sound analyser, the fusion settings, the attached
// video and the track-elevation result. Each is the least the shell needs until its feature
// lands; the feature replaces its record here. The circuit library and the vehicle profile
// have landed in data/ and are included for the code that found them here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/circuit_library.h"  // Circuit, Library
#include "data/lap.h"
#include "data/vehicle_config.h"  // VehicleConfig

namespace vexo {

enum class AnalyseurMode : std::uint8_t { Instantane, Rainfall };

struct AnalyseurConfig {
  bool open = false;
  AnalyseurMode mode = AnalyseurMode::Instantane;
  std::uint32_t nfft = 2048;
  double duree_s = 10.0;
  double pics_min = 30.0;
  double pics_max = 300.0;
  double saut_max_pct = 20.0;
  double plage_db = 80.0;
  std::uint32_t cylindres = 4;
  bool estimer_regime = false;
};

// The fusion settings with the IMU channel names found in the session.
struct FusionConfig {
  std::vector<std::string> imu_channels;
};

// A 360-degree view of the attached video.
struct View360 {
  std::uint64_t id = 0;
};

struct VideoPlayer {
  std::string path;
  std::vector<View360> views;
  std::uint64_t next_view_id = 1;
};

struct PendingVideo {
  std::string path;
};

struct ElevationResult {
  std::vector<double> values;
};

}  // namespace vexo
