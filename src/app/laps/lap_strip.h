#pragma once
// The lap strip's drawing: the header row and one card per lap, each with its time, its
// difference to the reference lap, its top speed and its sector times. It reads the inputs
// the frame prepared and writes requests; it keeps nothing but the toolkit's per-id memory
// (the scroll offset and the measured card height).

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/response.h"
#include "session/comparison/comparison_state.h"
#include "session/laps/lap_strip_model.h"
#include "session/laps/lap_summary.h"

namespace vexo {

struct LapStripInputs {
  const fw::Palette& palette;
  bool english = false;
  std::span<const std::size_t> order;  // every lap index once, in display order
  double cursor_time = 0.0;            // on the session time base
  std::span<const Lap> laps;
  std::span<const std::vector<double>> sectors;  // per lap, its sector durations
  std::span<const double> top_speeds;            // per lap, km/h; may be empty
  std::size_t current_lap = 0;
  bool compare_mode = false;
  std::span<const ComparedEntry> compared_entries;
  std::optional<std::size_t> reference_lap;  // none when no lap counts and none is pinned
  double min_lap_s = 5.0;
  std::optional<std::size_t> fastest_lap;
  std::span<const double> best_sectors;
  bool any_lap_has_sectors = false;
  // The header changes these two in place; the frame writes them back after the panel.
  SectorMode sector_mode = SectorMode::SplitToSplit;
  LapOrder lap_order = LapOrder::ByNumber;
  std::optional<double> theoretical_best;
};

// The header row, 5 px, then the cards in a row that scrolls sideways.
void lap_bar_contents(LapStripInputs& inputs, LapStripRequests& requests);

// The row of cards.
void lap_strip(const LapStripInputs& inputs, LapStripRequests& requests);

// The card's own response (hover and primary click over its whole surface), its secondary
// click, and the range of a sector time clicked inside it.
struct LapCardResult {
  fw::Response response;
  bool secondary_clicked = false;
  std::optional<XRange> sector_range;
};
LapCardResult lap_card(std::size_t lap, const LapSummary& summary, const LapCardState& state,
                       bool selected, std::optional<fw::Color> marker, bool any_lap_has_sectors,
                       const fw::Palette& palette);

// The sector times of one card, two rows ("S1" …, then the times); a primary click on a time
// gives its sector's range.
std::optional<XRange> lap_sector_grid(std::size_t lap, const LapSummary& summary,
                                      const fw::Palette& palette);

// The card's content width: at least 150, else what its sector columns need.
float lap_card_width(const LapSummary& summary);

}  // namespace vexo
