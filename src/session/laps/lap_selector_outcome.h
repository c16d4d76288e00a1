#pragma once
// What one frame of the lap selector asked for, and its application: the markers, the chosen
// laps, the joined-laps view and the framing of the active tab's time windows. No drawing
// here, so the rules are tested without a frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "data/lap.h"
#include "session/laps/time_windows_range.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// Lap marker bytes as `lap_marks` holds them; any byte above 3 (255 for a new lap) is no
// marker.
enum class LapMarker : std::uint8_t { In = 0, Out = 1, Lap = 2, Best = 3 };
inline constexpr std::uint8_t kNoLapMarker = 255;

// "IN", "OUT", "LAP" or "BEST"; nothing for a byte that names no marker.
std::optional<std::string_view> lap_marker_text(std::uint8_t marker);

// The byte of lap `index` in `marks`, no marker when the list is shorter.
std::uint8_t lap_marker_at(std::span<const std::uint8_t> marks, std::size_t index);

// The button text: the lap label, then a middle dot and the marker's text unless there is no
// marker or it reads the same as the label ("3·BEST", "IN", "IN·OUT").
std::string lap_button_text(const Lap& lap, std::size_t lap_count, std::uint8_t marker);

struct ToggleLap {
  std::size_t index = 0;
};
struct ShowAllLaps {};
using LapClick = std::variant<ToggleLap, ShowAllLaps>;

struct LapMarkerChange {
  std::size_t lap = 0;
  std::uint8_t marker = kNoLapMarker;
};

// At most one click and one marker change per frame; the row itself changes nothing.
struct LapSelectorOutcome {
  std::optional<LapClick> click;
  std::optional<LapMarkerChange> marker_change;
};

// The marker change first (alone it moves nothing else), then, on a click, the new choice of
// laps, with a request for the joined-laps view built from it and every time window of the
// active tab framed on what is then shown, the cursor at its start.
void apply_lap_selector_outcome(LoadedSession& loaded, const LapSelectorOutcome& outcome);

}  // namespace vexo
