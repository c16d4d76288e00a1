#pragma once
// Records of neighbouring features that the shell holds, moves and saves but does not
// compute: the engine-sound analyser, the fusion settings and the track-elevation result. Each is
// the least the shell needs until its feature lands; the feature replaces its record here. The
// circuit library and the vehicle profile have landed in data/ and are included for the code that
// found them here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/circuit_library.h"  // Circuit, Library
#include "data/engine_speed_config.h"
#include "data/fusion_config.h"
#include "data/lap.h"
#include "data/shared_time.h"
#include "data/vehicle_config.h"  // VehicleConfig

namespace vexo {

// The track's altitude, one value per sample of the latitude channel it was asked for, and
// that channel's time base (empty: the session's), on which it is stored.
struct ElevationResult {
  std::vector<double> values;
  SharedTime time;
};

}  // namespace vexo
