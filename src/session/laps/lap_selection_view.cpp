/*
 * Turns the chosen laps into one joined data set with its segments, laps and sector times, and
 * frames the time windows on it or on the whole file. Framing reads the joined view and its
 * length, so it has to run after the build.
 */
#include "session/laps/lap_selection_view.h"

#include <algorithm>

#include "analysis/joined_laps.h"
#include "session/laps/time_windows_range.h"

namespace vexo {

void build_lap_selection_view(LoadedSession& loaded, const Comparison& compare) {
  // Cleared before any condition is tested, so an empty choice or an active comparison leaves no
  // stale joined view behind.
  loaded.lap_view.reset();
  loaded.joined_segments.clear();
  loaded.joined_laps.clear();
  loaded.joined_sector_durations.clear();
  loaded.joined_total_s = 0.0;

  if (!compare.compare_mode && !loaded.selected_laps.empty() && loaded.session) {
    // The chosen laps that exist, in start order (ties keep the order of choice).
    std::vector<std::size_t> chosen;
    chosen.reserve(loaded.selected_laps.size());
    for (const std::size_t i : loaded.selected_laps) {
      // A choice can outlive the lap it named when the list gets shorter; such an index is skipped
      // here but stays in the selection.
      if (i < loaded.session_laps.size()) chosen.push_back(i);
    }
    std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
      return loaded.session_laps[a].start < loaded.session_laps[b].start;
    });
    if (!chosen.empty()) {
      std::vector<Lap> laps;
      laps.reserve(chosen.size());
      for (const std::size_t i : chosen) laps.push_back(loaded.session_laps[i]);
      JoinedLaps joined = concatenate_laps(*loaded.session, laps);
      loaded.lap_view = std::move(joined.dataset);
      loaded.joined_segments = std::move(joined.segments);
      loaded.joined_total_s = joined.total;
      loaded.joined_laps = std::move(joined.laps);
      // The joined time axis starts at 0: with 180 s of joined laps, a cursor at 400 s moves to
      // 180.
      loaded.cursor_time = std::clamp(loaded.cursor_time, 0.0, loaded.joined_total_s);
      loaded.joined_sector_durations.reserve(chosen.size());
      // A lap without sector times still gets an empty entry, which keeps this list parallel to
      // the chosen laps.
      for (const std::size_t i : chosen) {
        loaded.joined_sector_durations.push_back(
            i < loaded.sector_times.size() ? loaded.sector_times[i] : std::vector<double>{});
      }
    }
  }
}

void frame_time_windows_on_shown_data(LoadedSession& loaded, ViewState& view) {
  if (loaded.lap_view) {
    set_time_windows_range(view, loaded, 0.0, loaded.joined_total_s);
    return;
  }
  if (!loaded.session || loaded.session->time.empty()) return;
  const double first = loaded.session->time.front();
  const double last = loaded.session->time.back();
  if (last > first) set_time_windows_range(view, loaded, first, last);
}

}  // namespace vexo
