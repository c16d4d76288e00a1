#pragma once
// What the lap strip decides before anything is drawn: its reference lap, the session's
// best sectors and theoretical lap, the order of the cards, what each card says about its
// lap, and where a lap or sector time lands on the axis the views show. Pure functions over
// the session's records; the drawing only reads their results.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "data/lap.h"
#include "plot_model/common/plot_window.h"
#include "session/comparison/comparison_state.h"
#include "session/laps/lap_summary.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// What the strip's cards asked for this frame; a later card overwrites an earlier value.
struct LapStripRequests {
  std::optional<XRange> sector_range;  // session seconds
  std::optional<std::size_t> clicked_lap;
  std::optional<std::size_t> shift_clicked_lap;
  std::optional<std::size_t> right_clicked_lap;
};

enum class SectorMode : std::uint8_t { SplitToSplit = 0, StartToSplit = 1 };
enum class LapOrder : std::uint8_t { ByNumber = 0, FastestFirst = 1, SlowestFirst = 2 };

// The pin when it names a lap; else the fastest lap that counts (`lap_counts`, the first
// among equals); none when no lap counts: a partial lap is never measured against.
std::optional<std::size_t> strip_reference_lap(std::span<const Lap> laps,
                                               std::optional<std::size_t> pin, double min_lap_s);

// The best time of each sector among the laps that count that have the most sectors, and
// their sum; both empty when no such lap has two sectors or more.
struct SectorBests {
  std::vector<double> best;  // +inf for a sector no lap timed
  std::optional<double> theoretical_best;
};
SectorBests sector_bests(std::span<const Lap> laps, std::span<const std::vector<double>> sectors,
                         double min_lap_s);

// At least one lap has two sectors or more.
bool any_lap_has_sectors(std::span<const std::vector<double>> sectors);

// Every lap index once, by number or by duration (stable: equal durations keep lap order).
std::vector<std::size_t> lap_display_order(std::span<const Lap> laps, LapOrder order);

// How a card reads against the reference lap.
enum class Pace : std::uint8_t { Even, Faster, Slower };
struct DeltaReferenceLap {};
struct DeltaOutLap {};
struct DeltaInLap {};
struct DeltaStandingStart {};
struct DeltaText {
  std::string text;  // signed, two decimals
  Pace pace = Pace::Even;
};
using LapDelta =
    std::variant<DeltaReferenceLap, DeltaOutLap, DeltaInLap, DeltaStandingStart, DeltaText>;

struct LapCardState {
  bool complete = false;  // neither the out lap nor the in lap
  bool timed = false;     // complete, or started standing
  bool fastest = false;   // the complete lap of shortest duration
  LapDelta delta;
};
// The card's reading of a summary made by `format_lap_summary` for `lap`.
LapCardState lap_card_state(const LapSummary& summary, const Lap& lap);
// A sector item's comparison tone as a pace.
Pace pace_of_tone(std::uint8_t tone);

// A session time range on the axis the time views show: the joined-laps axis while a joined
// view is shown (none when the range lies in no joined lap), the comparison's axis in
// compare mode, else unchanged. The range's middle picks the joined lap, so a lap start that
// is also the end of the joined lap before it still lands in its own lap.
std::optional<XRange> shown_range_of(const LoadedSession& loaded, const Comparison& compare,
                                     XRange session_range);

}  // namespace vexo
