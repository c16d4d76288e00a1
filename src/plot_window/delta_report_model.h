#pragma once
// The delta report's rows: the reference lap cut into segments along its path, its time
// through each, and every other lap's loss or gain there and since the start of the lap.
// Computed only when the laps compared or the cutting settings change.

#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/seg_mode.h"
#include "data/corner_config.h"
#include "data/dataset.h"
#include "data/lap.h"
#include "plot_window/compared_trace.h"
#include "plot_window/report_laps.h"

namespace vexo {

struct SegmentDelta {
  double segment_delta = std::numeric_limits<double>::quiet_NaN();     // s, positive: slower
  double cumulative_delta = std::numeric_limits<double>::quiet_NaN();  // s, at the segment end
};

struct DeltaRow {
  std::optional<std::pair<double, double>> time_range;  // the reference's passage, session s
  std::string label;
  std::vector<SegmentDelta> deltas;  // one per compared lap other than the reference
  double reference_time = 0.0;       // s
};

// What the rows were built for. Doubles compare as numbers, so NaN never matches.
struct DeltaReportKey {
  std::vector<ReportLap> laps;
  std::vector<Seg> splits;
  double step = 0.0;
  CornerConfig corner_cfg;
  SegMode mode = SegMode::Sectors;
  bool operator==(const DeltaReportKey&) const = default;
};

struct DeltaReportCache {
  DeltaReportKey key;
  std::vector<DeltaRow> rows;
  double total = 0.0;  // sum of the finite reference times
};

}  // namespace vexo
