/*
 * Gives laps their marker and button texts, and applies what a frame of the selector asked for to
 * the loaded session. A click changes the list of chosen laps and queues a request; the joined
 * view is not rebuilt here, but by whoever handles that request.
 */
#include "session/laps/lap_selector_outcome.h"

#include <algorithm>

#include "session/channels/channel_requests.h"

namespace vexo {

std::optional<std::string_view> lap_marker_text(std::uint8_t marker) {
  switch (marker) {
    case static_cast<std::uint8_t>(LapMarker::In):
      return "IN";
    case static_cast<std::uint8_t>(LapMarker::Out):
      return "OUT";
    case static_cast<std::uint8_t>(LapMarker::Lap):
      return "LAP";
    case static_cast<std::uint8_t>(LapMarker::Best):
      return "BEST";
    default:
      return std::nullopt;
  }
}

std::uint8_t lap_marker_at(std::span<const std::uint8_t> marks, std::size_t index) {
  return index < marks.size() ? marks[index] : kNoLapMarker;
}

std::string lap_button_text(const Lap& lap, std::size_t lap_count, std::uint8_t marker) {
  std::string text = lap_label(lap, lap_count);
  const std::optional<std::string_view> tag = lap_marker_text(marker);
  if (tag && *tag != text) {
    text += "\u00b7";
    text += *tag;
  }
  return text;
}

namespace {

// A second click on a lap removes it. New laps go at the end, so the list holds the order of
// clicks; the joined view sorts its own copy by start time.
void change_selection(std::vector<std::size_t>& selected, const LapClick& click) {
  if (std::holds_alternative<ShowAllLaps>(click)) {
    selected.clear();
    return;
  }
  const std::size_t index = std::get<ToggleLap>(click).index;
  const auto found = std::find(selected.begin(), selected.end(), index);
  if (found != selected.end()) {
    selected.erase(found);
  } else {
    selected.push_back(index);
  }
}

}  // namespace

void apply_lap_selector_outcome(LoadedSession& loaded, const LapSelectorOutcome& outcome) {
  if (const auto& change = outcome.marker_change) {
    std::vector<std::uint8_t>& marks = loaded.lap_marks;
    // The list is not grown: a change for a lap beyond it is dropped.
    if (change->lap < marks.size()) marks[change->lap] = change->marker;
  }
  if (!outcome.click) return;
  change_selection(loaded.selected_laps, *outcome.click);
  loaded.channel_changes.add(LapViewChanged{.frame_windows = true});
}

}  // namespace vexo
