#pragma once
// The saved form of a plot curve: the channel by name instead of by index, so that a layout
// applies to another file, and every setting the user chose; the display caches are left out.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/filter.h"
#include "plot_window/plot_curve.h"
#include "plot_window/plot_settings.h"

namespace vexo {

struct CurveConfig {
  std::string channel;
  CurveColor color;
  Filter filter = FilterNone{};
  CurveYMode y_mode = CurveYModeAutoFull{};
  bool hidden = false;
  double shift_x = 0.0;
  std::vector<RefLine> ref_lines;
  unsigned area = 0;
  float man_top = 0.0f;
  float man_bottom = 1.0f;
  std::optional<unsigned> best_fit;
  unsigned x_axis = 0;
  bool operator==(const CurveConfig&) const = default;
};

// A curve whose index is past the end of the table (a file with fewer channels was opened
// since) keeps its settings under an empty channel name.
CurveConfig curve_config_of(const PlotCurve& curve, std::span<const Channel> channels);

}  // namespace vexo
