#pragma once
// A plot window: its kind, its curves, the settings of every kind side by side, the views'
// runtime state and caches. What the session holds for the frame the views read from the
// frame's context (frame_context.h), never from a copy kept here.
//
// Frame flow, as the application drives it:
//   decimation pass    refreshes the stale curve caches (decimate_window_curves)
//   view               reads and writes the view state, posts one-shot requests
//   end of frame       takes pending_lap_cut, pending_calibration, drag_shift, zoom_all_request,
//                      drop_refusal

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/lap.h"
#include "plot_model/common/curve_stats.h"
#include "plot_model/common/kind_settings.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/common/plot_settings.h"
#include "plot_model/common/view_caches.h"

namespace vexo {

// An x range in axis units (seconds on a time axis, metres on a distance axis).
struct XRange {
  double lo = 0.0;
  double hi = 0.0;
  bool operator==(const XRange&) const = default;
};

// Plot bounds of the X/Y view.
struct PlotBounds {
  double x_lo = 0.0;
  double x_hi = 0.0;
  double y_lo = 0.0;
  double y_hi = 0.0;
  bool operator==(const PlotBounds&) const = default;
};

struct Vec2f {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Vec2f&) const = default;
};

// [x, y, width, height] as fractions of the central area.
using RelativeRect = std::array<float, 4>;

// Applied and cleared at the next show: move to `position`, and when `force_size` is set
// give the window exactly `size`. Points.
struct PlotWindowPlacement {
  Vec2f position;
  bool force_size = false;
  Vec2f size;
  bool operator==(const PlotWindowPlacement&) const = default;
};

// A calibration to set on a channel, or none to remove its calibration.
struct CalibrationRequest {
  std::size_t channel = 0;
  std::optional<ChannelCal> cal;
  bool operator==(const CalibrationRequest&) const = default;
};

// The rows of the min/max window and what they were computed for.
struct MinMaxRows {
  double lo = 0.0;
  double hi = 0.0;
  bool whole_span = false;
  std::optional<std::vector<CurveRangeStats>> rows;
};

// Most ranges the zoom and bounds histories keep.
inline constexpr std::size_t kViewHistoryLimit = 50;

struct PlotWindow {
  // Identity and hosting.
  std::uint64_t id = 0;
  std::string title;
  PlotKind kind = PlotKind::Time;
  std::vector<PlotCurve> curves;
  std::vector<PlotCurve> xy_x_curves;  // X curves of the Xy and Xyz kinds
  bool open = true;
  bool maximize_request = false;             // one-shot
  bool reset_view_request = false;           // one-shot, X/Y "Auto-zoom"
  std::optional<RelativeRect> current_rect;  // saved as `rect`
  std::optional<RelativeRect> restore_rect;  // a saved `rect` to apply once
  std::optional<PlotWindowPlacement> placement;
  double view_start = 0.0;  // s, x range drawn in the last frame: keys of the decimation
  double view_end = 1.0;
  unsigned plot_width = 1200;  // points, at least 64: columns of the decimation

  // Persisted settings (`rect` is current_rect, `curves` and `xy_x_curves` are above).
  YLayout y_layout = YLayoutSharedAuto{};
  KindSettings settings = new_window_settings();

  // View state, not saved.
  std::optional<double> ref_time;
  std::size_t fx3d_front = 0;  // the 3D time view's front curve, taken modulo the visible ones
  bool ref_placing = false;
  std::optional<std::size_t> selected_curve;
  std::optional<XRange> pending_x_range;
  std::optional<std::size_t> single_curve;
  std::optional<PlotBounds> pending_view;
  std::string moveto_text;
  bool moveto_open = false;
  std::vector<XRange> zoom_undo;  // newest last, at most kViewHistoryLimit
  std::vector<XRange> zoom_redo;
  std::vector<PlotBounds> view_undo;  // newest last, at most kViewHistoryLimit
  std::vector<PlotBounds> view_redo;
  std::optional<Vec2f> box_start;
  bool minmax_open = false;
  bool minmax_full_range = false;
  MinMaxRows minmax_rows;
  ReadoutStat readout_stat = ReadoutStat::Current;
  bool fit_window_open = false;
  bool table_follow_cursor = true;
  std::optional<std::size_t> table_last_row;  // the cursor row of the previous frame
  double cursor_x = 0.0;                // the cursor in plot units at the end of the frame
  bool cursor_on_lap_distance = false;  // cursor_x is a distance on compared laps

  // One-shot outputs, taken and cleared by the per-frame update at the end of the frame.
  std::optional<double> pending_lap_cut;  // s
  std::optional<CalibrationRequest> pending_calibration;
  std::optional<double> drag_shift;  // s, comparison time shift
  std::optional<XRange> zoom_all_request;
  // A span of session time for every time window to show, without moving the cursor: a row
  // or lap clicked in a report, table or trend.
  std::optional<XRange> pending_time_range;
  // Why the channel dropped on the window this frame was turned away, for the status line.
  std::optional<std::string> drop_refusal;

  // Caches.
  std::uint64_t lap_stats_key = 0;
  std::optional<std::vector<std::vector<LapCurveStats>>> lap_stats;
  std::optional<GgPointCache> gg_points;
  ViewCaches view_caches;
};

// A Time window with the given identity, curves and layout; every other field at the
// default of a new window. Builders change `kind` afterwards.
PlotWindow new_plot_window(std::uint64_t id, std::string title, std::vector<PlotCurve> curves,
                           YLayout y_layout);

// A curve with every default, its displayed values computed from the session.
PlotCurve new_plot_curve(std::size_t channel, CurveColor color, const Dataset& session);

}  // namespace vexo
