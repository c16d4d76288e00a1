#pragma once
// The corner report's rows: the corners of the reference lap and what every compared lap
// did through each. Computed only when the laps reported or the detection settings change.

#include <span>
#include <string>
#include <vector>

#include "analysis/corners.h"
#include "data/corner_config.h"
#include "data/dataset.h"
#include "plot_window/compared_trace.h"
#include "plot_window/report_laps.h"

namespace vexo {

struct CornerRow {
  CornerMetrics metrics;
  bool not_reference = false;
  double delta = 0.0;  // s, time in the corner minus the reference row's
  std::string lap_label;
  Corner corner;
  CurveColor lap_colour;
  bool starts_group = false;
};

struct CornerReportKey {
  std::vector<ReportLap> laps;
  CornerConfig corner_cfg;
  bool operator==(const CornerReportKey&) const = default;
};

struct CornerReportCache {
  CornerReportKey key;
  std::vector<CornerRow> rows;  // kept when empty, so that no corner is not looked for again
};

}  // namespace vexo
