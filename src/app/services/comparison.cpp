/*
 * Adds or removes compared selections, keeping the stored drag index matched to the list. Colours
 * come from a counter that removals leave alone, so they rotate and do not follow list positions.
 */
#include "app/services/comparison.h"

#include <algorithm>

#include "VexoFramework/palette.h"

namespace vexo {

void toggle_compared_entry(Comparison& compare, const CompareSource& source,
                           std::optional<std::size_t> lap) {
  auto& entries = compare.compared_entries;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const ComparedEntry& e) {
    return e.source == source && e.lap == lap;
  });
  if (found != entries.end()) {
    // The index is taken first, since `erase` invalidates the iterator.
    const auto index = static_cast<std::size_t>(found - entries.begin());
    entries.erase(found);
    auto& drag = compare.offset_drag_entry;
    // With entry 3 being dragged, removing entry 1 moves the drag to 2, while removing entry 3
    // ends it.
    if (drag && *drag == index) {
      drag.reset();
    } else if (drag && *drag > index) {
      --*drag;
    }
    return;
  }
  // The palette colour repeats after eight additions: counter 9 takes series colour 1.
  const fw::Color c = fw::current_palette().series[compare.compare_colour_counter % 8];
  ++compare.compare_colour_counter;
  entries.push_back(ComparedEntry{source, lap, 0.0, CurveColor{c.r, c.g, c.b, c.a}});
}

std::vector<std::pair<std::size_t, Lap>> ticked_laps(const AppState&) {
  return {};
}

std::vector<std::pair<std::size_t, Lap>> full_laps_only(
    const std::vector<std::pair<std::size_t, Lap>>& laps, const AppState&) {
  return laps;
}

std::optional<std::pair<std::size_t, Lap>> comparison_reference_lap(const AppState&) {
  return std::nullopt;
}

void add_comparison_distance_channels(AppState&) {}

void drop_delta_curves(PlotWindow&, const std::vector<std::string>&, std::string_view,
                       std::string_view) {}

void comparison_refresh(AppState&) {}

}  // namespace vexo
