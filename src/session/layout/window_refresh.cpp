#include "session/layout/window_refresh.h"

#include "VexoFramework/palette.h"
#include "plot_model/time/curve_decimation.h"
#include "session/comparison/compared_labels.h"

namespace vexo {

namespace {

// Only a time window sets a datum; a values window shows its differences against the first
// one set, so that "Poser le datum" in a time window reaches the big digits too.
std::optional<double> time_windows_datum(const std::vector<PlotWindow>& windows) {
  for (const PlotWindow& w : windows) {
    if (w.kind == PlotKind::Time && w.ref_time) return w.ref_time;
  }
  return std::nullopt;
}

// The session's selected lap, for the map's highlight; none while the joined laps are
// shown, whose time axis is their own.
std::optional<std::pair<double, double>> selected_lap_span(const LoadedSession& loaded) {
  if (loaded.lap_view || loaded.selected_lap >= loaded.session_laps.size()) return std::nullopt;
  const Lap& lap = loaded.session_laps[loaded.selected_lap];
  return std::pair{lap.start, lap.end};
}

}  // namespace

FrameContext build_frame_context(const LoadedSession& loaded, const Comparison& compare,
                                 const ViewState& view, const AnalysisSettings& analysis,
                                 const AttachedMedia& media) {
  FrameContext ctx;
  ctx.shown = shown_dataset(loaded);
  // With a joined view the windows draw its axis, so they get its laps; the lap count stays
  // the session's, so that the labels of the joined laps (OUT, IN …) read as in the session.
  const bool joined = loaded.lap_view.has_value();
  ctx.laps = joined ? loaded.joined_laps : loaded.session_laps;
  ctx.sector_durations = joined ? loaded.joined_sector_durations : loaded.sector_times;
  ctx.cut_times = loaded.split_mode.pending_cuts;
  ctx.lap_count = loaded.session_laps.size();
  ctx.min_lap_s = analysis.lap_config.min_lap_s;
  ctx.split_lines = loaded.sector_lines;
  ctx.gate = analysis.lap_config.gate;
  ctx.selected_lap = selected_lap_span(loaded);
  ctx.shared_range = view.shared_x_range;
  ctx.compared = compared_entry_labels(loaded, compare);
  ctx.palette = &fw::current_palette();
  ctx.datum = time_windows_datum(view.windows);
  ctx.cursor_s = loaded.cursor_time;
  ctx.playing = video_playing(media);
  return ctx;
}

std::size_t decimate_stale_time_windows(ViewState& view, const LoadedSession& loaded,
                                        const Comparison& compare) {
  view.decimation_share.clear();  // a new frame
  if (compare.compare_mode) return 0;
  const Dataset* ds = shown_dataset(loaded);
  if (!ds) return 0;
  return decimate_stale_windows(view.windows, *ds, &view.decimation_share);
}

}  // namespace vexo
