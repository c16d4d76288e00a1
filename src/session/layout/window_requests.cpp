#include "session/layout/window_requests.h"

#include <cmath>
#include <utility>

#include "session/comparison/comparison_time.h"
#include "session/laps/laps.h"
#include "session/laps/split_cuts.h"
#include "session/laps/time_windows_range.h"

namespace vexo {

void apply_window_requests(LoadedSession& loaded, Comparison& compare, ViewState& view,
                           LapConfig& lap_config, StatusLine& status) {
  // 1. The first linked time window publishes its range.
  for (const PlotWindow& w : view.windows) {
    if (w.kind == PlotKind::Time && w.settings.time.linked) {
      view.shared_x_range = XRange{w.view_start, w.view_end};
      break;
    }
  }
  // 2. One-shot outputs, in list order; a refused drop is told in the status line.
  std::vector<double> cuts;
  double shift = 0.0;
  std::optional<XRange> zoom_all;
  std::optional<XRange> time_range;  // the last window in order wins
  for (PlotWindow& w : view.windows) {
    if (auto refusal = std::exchange(w.drop_refusal, std::nullopt))
      status.error_text = std::move(refusal);
    if (w.pending_lap_cut) cuts.push_back(*w.pending_lap_cut);
    if (w.drag_shift) shift += *w.drag_shift;
    if (w.zoom_all_request) zoom_all = w.zoom_all_request;
    if (w.pending_time_range) time_range = w.pending_time_range;
    w.pending_lap_cut.reset();
    w.drag_shift.reset();
    w.zoom_all_request.reset();
    w.pending_time_range.reset();
  }
  // 3. Time shift of the selected compared entry. A shift measured on a degenerate axis would
  // leave an offset that is not a number, and the selection could never be drawn again.
  if (shift != 0.0 && std::isfinite(shift) && compare.offset_drag_entry &&
      *compare.offset_drag_entry < compare.compared_entries.size()) {
    compare.compared_entries[*compare.offset_drag_entry].time_offset += shift;
  }
  // 4. Cuts become manual lap cuts.
  if (!cuts.empty()) {
    for (double& c : cuts) c = shown_to_session_time(loaded, compare, c);
    add_manual_cuts(loaded, compare, view, lap_config, status, cuts);
  }
  // 5. Gate and split lines set on the map.
  if (view.map_state) {
    if (auto gate = std::exchange(view.map_state->placed_gate, std::nullopt)) {
      lap_config.gate = *gate;
      recompute_laps(loaded, compare, view, lap_config);
    }
    if (auto split = std::exchange(view.map_state->placed_split, std::nullopt)) {
      loaded.sector_lines.push_back(*split);
    }
    // Closed by its title row this frame, in either arrangement: the line it placed in the
    // same frame is kept above, then the map goes; reopening it starts a new one.
    if (!view.map_state->open) view.map_state.reset();
  }
  // The laps follow the pair the map draws from, whether picked, set back to automatic or
  // moved to the best pair this frame.
  recompute_laps_on_new_positions(loaded, compare, view, lap_config);
  // 6. Zoom every time window to one range.
  if (zoom_all) set_time_windows_range(view, loaded, zoom_all->lo, zoom_all->hi);
  // 7. A row or lap clicked in a report, table or trend.
  if (time_range) show_time_windows_range(view, time_range->lo, time_range->hi);
}

}  // namespace vexo
