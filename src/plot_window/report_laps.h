#pragma once
// Which laps the delta and corner reports cover, in which order, under which label and in
// which colour. The first entry is the reference the others are measured against.

#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "plot_window/compared_trace.h"
#include "plot_window/plot_curve.h"

namespace vexo {

struct ReportLap {
  std::string source;  // source text of the lap's data set
  std::string label;
  double start = 0.0;  // s, on that data set's time base
  double end = 0.0;
  CurveColor colour;
  bool operator==(const ReportLap&) const = default;
};

// The palette colours the entries take: the lap under the cursor or the whole file, and the
// fastest other lap. The model has no palette of its own; the views pass the current one.
struct ReportLapColours {
  CurveColor current;
  CurveColor best;
};

// In comparison mode one entry per compared selection; otherwise the lap under the cursor
// (the first lap when none holds it), then with `add_best` the fastest other lap; without
// laps the whole recording. Empty when there is nothing to report on.
std::vector<ReportLap> report_laps(std::span<const Lap> laps, const Dataset& session,
                                   double cursor_time, std::span<const ComparedTrace> compared,
                                   bool add_best, const ReportLapColours& colours);

}  // namespace vexo
