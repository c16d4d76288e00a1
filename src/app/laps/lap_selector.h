#pragma once
// The menu bar's row of lap buttons and the marker menu of one lap. Both only report what
// the user did (lap_selector_outcome.h applies it), so the row drawn in a frame shows the
// state as the frame found it.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "data/lap.h"
#include "session/laps/lap_selector_outcome.h"

namespace vexo {

// One button per lap in a sideways-scrolling area no wider than what is left of the current
// line minus 4 points, then "Tout" / "All" while laps are chosen. A primary click reports
// the lap (or All); a secondary click opens the lap's marker menu.
LapSelectorOutcome lap_selector(std::span<const Lap> laps, std::span<const std::size_t> selected,
                                std::span<const std::uint8_t> marks);

// The body of a lap's marker menu, inside an open popup: the heading, the four markers (the
// current one selected) and "Aucun" / "None" while the lap has a marker byte other than 255.
// A choice fills `change` and closes the popup.
void lap_marker_menu(std::uint8_t current, std::size_t lap, std::optional<LapMarkerChange>& change);

// The width a lap button showing `text` takes in the row.
float lap_button_width(std::string_view text);

}  // namespace vexo
