#include "app/window_refresh.h"

#include "plot_window/curve_decimation.h"

namespace vexo {

void refresh_window_lap_data(AppState& state) {
  // With a joined view the windows draw its axis, so they get its laps; the lap count stays
  // the session's, so that the labels of the joined laps (OUT, IN …) read as in the session.
  const LoadedSession& loaded = state.loaded;
  const bool joined = loaded.lap_view.has_value();
  const std::vector<Lap>& laps = joined ? loaded.joined_laps : loaded.session_laps;
  const std::vector<std::vector<double>>& sectors =
      joined ? loaded.joined_sector_durations : loaded.sector_times;
  for (PlotWindow& w : state.view.windows) {
    w.laps = laps;
    w.lap_count = state.loaded.session_laps.size();
    w.min_lap_s = state.analysis.lap_config.min_lap_s;
    w.sector_durations = sectors;
    w.split_lines = state.loaded.sector_lines;
    w.cut_times = state.loaded.split_mode.pending_cuts;
    w.shared_range = w.settings.time.linked ? state.view.shared_x_range : std::nullopt;
  }
  // Only a time window sets a datum; a values window shows its differences against the first
  // one set, so that "Poser le datum" in a time window reaches the big digits too.
  std::optional<double> datum;
  for (const PlotWindow& w : state.view.windows) {
    if (w.kind == PlotKind::Time && w.ref_time) {
      datum = w.ref_time;
      break;
    }
  }
  for (PlotWindow& w : state.view.windows) {
    if (w.kind == PlotKind::Value) w.ref_time = datum;
  }
}

std::size_t decimate_stale_time_windows(AppState& state) {
  state.view.decimation_share.clear();  // a new frame
  if (state.compare.compare_mode) return 0;
  const Dataset* ds = shown_dataset(state.loaded);
  if (!ds) return 0;
  return decimate_stale_windows(state.view.windows, *ds, &state.view.decimation_share);
}

}  // namespace vexo
