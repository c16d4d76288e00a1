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

#include "data/analyseur_config.h"
#include "data/circuit_library.h"  // Circuit, Library
#include "data/fusion_config.h"
#include "data/lap.h"
#include "data/vehicle_config.h"  // VehicleConfig
#include "settings/layout_config.h"  // VideoConfig

namespace vexo {

// A 360-degree view of the attached video.
struct View360 {
  std::uint64_t id = 0;
};

struct VideoPlayer {
  std::string path;
  std::vector<View360> views;
  std::uint64_t next_view_id = 1;
  // The saved settings, kept whole until the video window uses them (its `path` is the
  // one above).
  VideoConfig config;
};

struct PendingVideo {
  std::string path;
};

struct ElevationResult {
  std::vector<double> values;
};

}  // namespace vexo
