#pragma once
// Lap-split settings, saved in the V3D header and the layout file. How they split laps is
// the lap analysis's business; the model only carries them.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

enum class TriggerEdge { Rising, Falling, Both };

struct TriggerConfig {
  std::string channel;
  double threshold = 0.0;
  TriggerEdge edge = TriggerEdge::Rising;
  bool operator==(const TriggerConfig&) const = default;
};

// The two ends of a GPS gate line, each (latitude, longitude) in degrees.
struct GateConfig {
  std::array<double, 2> a{};
  std::array<double, 2> b{};
  bool operator==(const GateConfig&) const = default;
};

// Standing-start thresholds.
struct Lap0Config {
  double stop_kmh = 0.0;
  double go_kmh = 0.0;
  bool operator==(const Lap0Config&) const = default;
};

struct LapConfig {
  std::vector<double> manual;  // cut times, seconds
  std::optional<TriggerConfig> trigger;
  std::optional<GateConfig> gate;
  double min_lap_s = 5.0;
  std::optional<Lap0Config> lap0;
  bool operator==(const LapConfig&) const = default;
};

}  // namespace vexo
