#pragma once
// The row above the lap cards: the title, the theoretical best lap, how sector times read,
// the order of the cards and the help icon.

#include <optional>

#include "VexoFramework/palette.h"
#include "session/laps/lap_strip_model.h"

namespace vexo {

// Draws the row; a click on a choice changes `sector_mode` or `lap_order` in place.
void laps_table(const fw::Palette& palette, std::optional<double> theoretical_best, bool english,
                SectorMode& sector_mode, LapOrder& lap_order);

// The "info" icon whose hover text explains the strip's clicks, keys and colours.
void lap_strip_help(const fw::Palette& palette);

}  // namespace vexo
