#pragma once
// The delta report's rows: the reference lap cut into segments along its path, its time
// through each, and every other lap's loss or gain there and since the start of the lap.
// Computed only when the laps compared, the cutting settings or the sessions' position and
// speed channels change.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/seg_mode.h"
#include "data/corner_config.h"
#include "data/dataset.h"
#include "data/lap.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/reports/report_laps.h"

namespace vexo {

struct FrameContext;

struct PlotWindow;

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
// `inputs` holds one session fingerprint per lap (report_session_fingerprint).
struct DeltaReportKey {
  std::vector<ReportLap> laps;
  std::vector<Seg> splits;
  double step = 0.0;
  CornerConfig corner_cfg;
  SegMode mode = SegMode::Sectors;
  std::vector<std::uint64_t> inputs;
  bool operator==(const DeltaReportKey&) const = default;
};

// The rows, their total and which lap they measure against.
struct DeltaReportTable {
  std::vector<DeltaRow> rows;
  double total = 0.0;                    // sum of the finite reference times
  std::optional<std::size_t> reference;  // index into the laps; none without a usable path
};

struct DeltaReportCache {
  DeltaReportKey key;
  std::vector<DeltaRow> rows;
  double total = 0.0;  // sum of the finite reference times
  std::optional<std::size_t> reference;
};

// How the reference is cut.
struct DeltaCutting {
  SegMode mode = SegMode::Sectors;
  double step_m = 200.0;
  CornerConfig corner_cfg;
  std::span<const Seg> splits;
};

// The rows for `laps`, lap k read on `sessions[k]` through the named position channels.
DeltaReportTable delta_report_table(std::span<const ReportLap> laps,
                                    std::span<const Dataset* const> sessions,
                                    std::string_view lat_name, std::string_view lng_name,
                                    const DeltaCutting& cutting);

// The window's cache for these laps (the main session's position channels serve every
// lap), cut by the frame's split lines and read with its compared selections; rebuilt when
// any key field differs.
const DeltaReportCache& delta_report_cache(PlotWindow& window, const FrameContext& ctx,
                                           std::span<const ReportLap> laps, const Dataset& session);

// How a delta cell is coloured: a loss above 1 ms, a gain beyond 1 ms, else neutral.
enum class DeltaTone : std::uint8_t { Neutral, Loss, Gain };

struct DeltaCellText {
  std::string text;  // signed, three decimals, localised; "—" when not finite
  DeltaTone tone = DeltaTone::Neutral;
};

DeltaCellText delta_cell_text(double seconds);

// A reference time or total: three decimals, localised; "—" when not finite.
std::string delta_seconds_text(double seconds);

}  // namespace vexo
