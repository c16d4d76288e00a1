#pragma once
// The corner report's rows: the corners of the reference lap and what every compared lap
// did through each. Computed only when the laps reported, the detection settings or the
// sessions' position and speed channels change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corners.h"
#include "data/corner_config.h"
#include "data/dataset.h"
#include "plot_model/common/compared_trace.h"
#include "plot_model/reports/report_laps.h"

namespace vexo {

struct FrameContext;

struct PlotWindow;

struct CornerRow {
  CornerMetrics metrics;
  bool not_reference = false;
  double delta = 0.0;  // s, time in the corner minus the reference row's
  std::string lap_label;
  Corner corner;
  CurveColor lap_colour;
  bool starts_group = false;
};

// `inputs` holds one session fingerprint per lap (report_session_fingerprint).
struct CornerReportKey {
  std::vector<ReportLap> laps;
  CornerConfig corner_cfg;
  std::vector<std::uint64_t> inputs;
  bool operator==(const CornerReportKey&) const = default;
};

struct CornerReportCache {
  CornerReportKey key;
  std::vector<CornerRow> rows;  // kept when empty, so that no corner is not looked for again
};

// The rows for `laps`, lap k read on `sessions[k]` through the named position channels.
std::vector<CornerRow> corner_report_rows(std::span<const ReportLap> laps,
                                          std::span<const Dataset* const> sessions,
                                          std::string_view lat_name, std::string_view lng_name,
                                          const CornerConfig& config);

// The window's cache for these laps (the main session's position channels serve every
// lap), read with the frame's compared selections; rebuilt when any key field differs.
const CornerReportCache& corner_report_cache(PlotWindow& window, const FrameContext& ctx,
                                             std::span<const ReportLap> laps,
                                             const Dataset& session);

// The table's columns, left to right; `Lap` and `Delta` exist only when comparing.
enum class CornerColumn : std::uint8_t {
  Corner,
  Lap,
  Entry,
  SpeedEntry,
  SpeedApex,
  SpeedExit,
  Brake,
  BrakeLength,
  LateralG,
  Time,
  Delta
};

struct CornerColumnInfo {
  CornerColumn column;
  const char* title_fr;
  const char* title_en;
  float width;  // points
  bool comparison_only;
  // In a narrow pane the columns of rank 1 go first, then those of rank 2, …; 0 stays.
  int drop_rank;
};

inline constexpr std::array<CornerColumnInfo, 11> kCornerColumns{{
    {CornerColumn::Corner, "Virage", "Corner", 52, false, 0},
    {CornerColumn::Lap, "tour", "lap", 150, true, 0},
    {CornerColumn::Entry, "entrée m", "entry m", 58, false, 2},
    {CornerColumn::SpeedEntry, "V ent.", "V entry", 62, false, 6},
    {CornerColumn::SpeedApex, "V apex", "V apex", 62, false, 0},
    {CornerColumn::SpeedExit, "V sort.", "V exit", 62, false, 5},
    {CornerColumn::Brake, "frein. m", "brake m", 66, false, 3},
    {CornerColumn::BrakeLength, "long. fr.", "brake len", 66, false, 1},
    {CornerColumn::LateralG, "ay g", "ay g", 52, false, 4},
    {CornerColumn::Time, "temps s", "time s", 58, false, 0},
    {CornerColumn::Delta, "\u0394 s", "\u0394 s", 62, true, 0},
}};

// The narrowest the lap labels' column gets before other columns give way, in points.
inline constexpr float kCornerLapMinWidth = 72.0f;

// The columns shown, in order.
std::vector<CornerColumnInfo> corner_columns(bool comparing);

// The columns shown in a table `available` points wide, so that it never has to scroll
// sideways: all of them at their widths when they fit; else the lap labels' column narrows
// (its labels end in an ellipsis), then the least telling columns go by rank (braking
// length, entry position, braking distance, lateral g, exit and entry speeds) and, should
// the rest still be too wide, every column narrows alike. No width limit: `available` ≤ 0.
std::vector<CornerColumnInfo> fitted_corner_columns(bool comparing, float available);

// Which colour a cell takes: the highlight, the table text, the lap's own, time lost or
// gained.
enum class CornerTone : std::uint8_t { Highlight, Text, Lap, Loss, Gain };

struct CornerCell {
  std::string text;  // localised; "—" for a number that is not finite or absent
  CornerTone tone = CornerTone::Text;
};

CornerCell corner_cell(const CornerRow& row, CornerColumn column, bool comparing);

// "T3 D" for corner 3 turning right, "T3 G" turning left.
std::string corner_tag(const Corner& corner);

// The row's hover text: the corner's side, radius, turn and length, then the click hint.
std::string corner_hover_text(const Corner& corner);

// The highest corner number among the rows, 0 without rows.
int corner_count(std::span<const CornerRow> rows);

}  // namespace vexo
