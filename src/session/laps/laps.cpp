#include "session/laps/laps.h"

#include <algorithm>

#include "analysis/laps.h"
#include "analysis/track_crossings.h"
#include "data/position_source.h"
#include "map_model/gps_map_state.h"

namespace vexo {

namespace {

// Lap selections and markers of the session, and the comparison entries, pruned of laps
// that no longer exist.
void prune_lap_indices(LoadedSession& loaded, Comparison& compare) {
  const std::size_t lap_count = loaded.session_laps.size();
  std::erase_if(loaded.selected_laps, [&](std::size_t i) { return i >= lap_count; });
  loaded.lap_marks.resize(lap_count, 255);

  const auto gone = [&](const ComparedEntry& e) {
    if (!e.lap) return false;
    const auto file = compared_file_index(e.source);
    if (!file) return *e.lap >= lap_count;
    if (*file >= compare.compared_files.size()) return true;
    return *e.lap >= compare.compared_files[*file].laps.size();
  };
  // The mouse offset follows its selection: it ends with it, and moves down with the entries
  // removed before it, rather than passing to whichever selection takes its position.
  std::optional<std::size_t>& drag = compare.offset_drag_entry;
  const std::vector<ComparedEntry>& entries = compare.compared_entries;
  if (drag && (*drag >= entries.size() || gone(entries[*drag]))) {
    drag.reset();
  } else if (drag) {
    *drag -= static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(*drag), gone));
  }
  std::erase_if(compare.compared_entries, gone);
}

}  // namespace

std::pair<std::string, std::string> lap_position_channel_names(const LoadedSession& loaded,
                                                               const ViewState& view) {
  if (!loaded.session) return {"gps_lat", "gps_lng"};
  if (const auto& map = view.map_state) return map_position_pair(*map, *loaded.session);
  return best_position_channel_names(*loaded.session);
}

bool recompute_laps_on_new_positions(LoadedSession& loaded, Comparison& compare,
                                     const ViewState& view, const LapConfig& config) {
  if (!loaded.session || !view.map_state) return false;
  if (lap_position_channel_names(loaded, view) == loaded.lap_positions) return false;
  recompute_laps(loaded, compare, view, config);
  return true;
}

void recompute_laps(LoadedSession& loaded, Comparison& compare, const ViewState& view,
                    const LapConfig& config) {
  cut_laps(loaded, compare, view, config);
  loaded.channel_changes.add(LapViewChanged{});
}

void cut_laps(LoadedSession& loaded, Comparison& compare, const ViewState& view,
              const LapConfig& config) {
  const auto [lat_name, lng_name] = lap_position_channel_names(loaded, view);
  loaded.lap_positions = {lat_name, lng_name};

  if (loaded.session) {
    const Dataset& ds = *loaded.session;
    // One pass over the position channels finds the gate's and every split line's crossings,
    // without writing the track out; without a gate or a split line it reads nothing.
    const LapCrossings crossings =
        lap_crossings(ds, loaded.session_laps_given ? std::nullopt : config.gate,
                      loaded.sector_lines, lat_name, lng_name);
    if (!loaded.session_laps_given) {
      loaded.session_laps = compute_laps(ds, config, crossings.gate, lat_name, lng_name);
    }
    if (loaded.session_laps.empty()) {
      loaded.sector_times.clear();
      loaded.lap_speeds.clear();
    } else {
      loaded.sector_times = compute_lap_sectors(loaded.session_laps, crossings.splits);
      loaded.lap_speeds = lap_top_speeds(ds, loaded.session_laps);
    }
  } else {
    if (!loaded.session_laps_given) loaded.session_laps.clear();
    loaded.sector_times.clear();
    loaded.lap_speeds.clear();
  }
  loaded.laps_edited = false;

  // A compared file without the session's pair is cut on its own best one, as the session
  // itself is when it lacks the map's choice.
  for (ComparedFile& file : compare.compared_files) {
    if (file.keep_laps) continue;
    const auto [file_lat, file_lng] = position_pair_or_best(file.dataset, lat_name, lng_name);
    file.laps = compute_laps(file.dataset, config, file_lat, file_lng);
  }

  prune_lap_indices(loaded, compare);
}

}  // namespace vexo
