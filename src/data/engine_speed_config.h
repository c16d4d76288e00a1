#pragma once
// The engine-sound analyser's settings, kept by the layout between sessions.

#include <cstdint>

namespace vexo {

enum class AnalyseurMode : std::uint8_t { Instantane, Rainfall };

// Members in their stored order.
struct AnalyseurConfig {
  bool open = false;
  AnalyseurMode mode = AnalyseurMode::Instantane;
  std::uint64_t nfft = 2048;
  double duree_s = 10.0;  // depth of the rainfall display
  float plage_db = 80.0f;
  double pics_min = 30.0;  // Hz, peak search band
  double pics_max = 300.0;
  double saut_max_pct = 20.0;  // largest step of the tracked frequency
  bool estimer_regime = false;
  std::uint32_t cylindres = 4;
  bool operator==(const AnalyseurConfig&) const = default;
};

}  // namespace vexo
