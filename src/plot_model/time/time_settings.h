#pragma once
// The persisted settings of the time view, and of the reports that cut laps into corners and
// segments. The stored form may leave the report settings and the area heights unset (older
// layouts did); unset reads as what a new window has.

#include <optional>
#include <vector>

#include "analysis/seg_mode.h"
#include "data/corner_config.h"
#include "plot_model/common/plot_settings.h"

namespace vexo {

inline constexpr double kDefaultSegStepM = 200.0;
inline constexpr double kDefaultKeepPct = 107.0;

struct TimeSettings {
  CursorMode cursor_mode = CursorMode::Vertical;
  ValueMode value_mode = ValueMode::Right;
  double step_ms = 10.0;
  bool snap_auto = false;
  bool show_minmax = false;
  bool linked = true;
  bool x_dist = false;
  XAxisMode x_axis = XAxisMode::Time;
  bool delta_rezero = true;
  bool lap_bands = true;
  std::optional<CornerConfig> corner_cfg;
  std::optional<SegMode> seg_mode;
  std::optional<double> seg_step_m;  // m
  std::optional<double> keep_pct;
  std::vector<float> area_heights;  // empty: one area
  bool operator==(const TimeSettings&) const = default;
};

inline CornerConfig corner_config(const TimeSettings& s) {
  return s.corner_cfg.value_or(CornerConfig{});
}
inline SegMode seg_mode(const TimeSettings& s) {
  return s.seg_mode.value_or(SegMode::Sectors);
}
inline double seg_step_m(const TimeSettings& s) {
  return s.seg_step_m.value_or(kDefaultSegStepM);
}
inline double keep_pct(const TimeSettings& s) {
  return s.keep_pct.value_or(kDefaultKeepPct);
}

// Gives every unset setting the value of a new window, so that a live window holds them all.
inline void fill_unset(TimeSettings& s) {
  s.corner_cfg = corner_config(s);
  s.seg_mode = seg_mode(s);
  s.seg_step_m = seg_step_m(s);
  s.keep_pct = keep_pct(s);
  if (s.area_heights.empty()) s.area_heights = {1.0f};
}

}  // namespace vexo
