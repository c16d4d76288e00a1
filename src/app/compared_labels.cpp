/*
 * Turns the ticked selections into the labelled, coloured time ranges a plot draws. Each entry is
 * resolved to a data set and its laps, from a compared file or the open session, and entries that
 * resolve to neither are left out, so the result can be shorter than the entry list.
 */
#include "app/compared_labels.h"

#include <filesystem>

#include "app/services/laps.h"

namespace vexo {

namespace {

std::string file_label(const std::string& source) {
  const std::string name = std::filesystem::path(source).filename().string();
  // A path ending in a separator has no file name, so the whole source is shown instead.
  return name.empty() ? source : name;
}

}  // namespace

std::vector<ComparedEntryLabel> compared_entry_labels(const AppState& state) {
  std::vector<ComparedEntryLabel> out;
  if (!state.compare.compare_mode) return out;
  for (std::size_t i = 0; i < state.compare.compared_entries.size(); ++i) {
    const ComparedEntry& e = state.compare.compared_entries[i];
    const Dataset* ds = nullptr;
    const std::vector<Lap>* laps = nullptr;
    std::string name;
    if (const auto file = compared_file_index(e.source)) {
      if (*file >= state.compare.compared_files.size()) continue;
      const ComparedFile& f = state.compare.compared_files[*file];
      ds = &f.dataset;
      laps = &f.laps;
      name = f.display_name;
    } else {
      if (!state.loaded.session) continue;
      ds = &*state.loaded.session;
      laps = &state.loaded.session_laps;
      name = file_label(ds->source);
    }
    ComparedEntryLabel label;
    label.dataset = ds;
    label.colour = e.colour;
    label.time_offset = e.time_offset;
    // An empty drag entry equals no index, so nothing is highlighted then.
    label.highlighted = state.compare.offset_drag_entry == i;
    // A lap index past the current laps falls back to the whole file's range.
    if (e.lap && *e.lap < laps->size()) {
      const Lap& lap = (*laps)[*e.lap];
      label.label = name + " · " + lap_label(lap, laps->size());
      label.start = lap.start;
      label.end = lap.end;
    } else {
      label.label = name;
      label.start = ds->time.empty() ? 0.0 : ds->time.front();
      label.end = ds->time.empty() ? 0.0 : ds->time.back();
    }
    out.push_back(std::move(label));
  }
  return out;
}

}  // namespace vexo
