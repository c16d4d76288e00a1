#include "session/layout/window_requests.h"

#include <cmath>
#include <utility>

#include "session/laps/laps.h"
#include "session/laps/split_cuts.h"
#include "session/laps/time_windows_range.h"
#include "session/layout/central_panes.h"

namespace vexo {

void apply_window_requests(AppState& state) {
  // 1. The first linked time window publishes its range.
  for (const PlotWindow& w : state.view.windows) {
    if (w.kind == PlotKind::Time && w.settings.time.linked) {
      state.view.shared_x_range = XRange{w.view_start, w.view_end};
      break;
    }
  }
  // 2. One-shot outputs, in list order; a refused drop is told in the status line.
  std::vector<double> cuts;
  double shift = 0.0;
  std::optional<XRange> zoom_all;
  std::optional<XRange> time_range;  // the last window in order wins
  for (PlotWindow& w : state.view.windows) {
    if (auto refusal = std::exchange(w.drop_refusal, std::nullopt))
      state.status.error_text = std::move(refusal);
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
  if (shift != 0.0 && std::isfinite(shift) && state.compare.offset_drag_entry &&
      *state.compare.offset_drag_entry < state.compare.compared_entries.size()) {
    state.compare.compared_entries[*state.compare.offset_drag_entry].time_offset += shift;
  }
  // 4. Cuts become manual lap cuts.
  if (!cuts.empty()) {
    for (double& c : cuts) c = shown_to_session_time(state.loaded, state.compare, c);
    add_manual_cuts(state.loaded, state.compare, state.view, state.analysis.lap_config,
                    state.status, cuts);
  }
  // 5. Gate and split lines set on the map.
  if (state.view.map_state) {
    if (auto gate = std::exchange(state.view.map_state->placed_gate, std::nullopt)) {
      state.analysis.lap_config.gate = *gate;
      recompute_laps(state.loaded, state.compare, state.view, state.analysis.lap_config);
    }
    if (auto split = std::exchange(state.view.map_state->placed_split, std::nullopt)) {
      state.loaded.sector_lines.push_back(*split);
    }
    // Closed by its title row this frame, in either arrangement: the line it placed in the
    // same frame is kept above, then the map goes; reopening it starts a new one.
    if (!state.view.map_state->open) state.view.map_state.reset();
  }
  // The laps follow the pair the map draws from, whether picked, set back to automatic or
  // moved to the best pair this frame.
  recompute_laps_on_new_positions(state.loaded, state.compare, state.view,
                                  state.analysis.lap_config);
  // 6. Zoom every time window to one range.
  if (zoom_all) set_time_windows_range(state.view, state.loaded, zoom_all->lo, zoom_all->hi);
  // 7. A row or lap clicked in a report, table or trend.
  if (time_range) show_time_windows_range(state.view, time_range->lo, time_range->hi);
}

}  // namespace vexo
