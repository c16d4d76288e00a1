#pragma once
// The body of the lap-split settings window: the lap settings of the session edited in
// place (manual cuts, trigger, GPS gate, minimum lap time, standing start) and the lap list
// they give, whose rows zoom the time windows and erase or merge laps. The body never
// recomputes the laps: it reports a change, a zoom range and a cut at the cursor to its host.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "VexoFramework/color.h"
#include "session/comparison/comparison_state.h"
#include "session/laps/lap_edits.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

// What one frame of the body asked its host for.
struct LapsSplitRequests {
  bool changed = false;        // a lap setting was edited (or the reset asked for)
  std::optional<XRange> zoom;  // the span of a lap row clicked
  std::optional<double> cut;   // the session time of a cut asked for at the cursor
  bool draw_gate = false;      // the gate is to be drawn on the map (opened if need be)
  LapEditRequests lap_edits;   // erase and merge, applied before anything else
};

// The settings in `config` are edited in place; the rest comes back for the host, the lap
// edits among it so the list is not changed under its rows while they are drawn.
LapsSplitRequests laps_split_window(const LoadedSession& loaded, const Comparison& compare,
                                    const ViewState& view, LapConfig& config);

// The trigger channel's menu: the plot windows' channel picker with the trigger's channel
// marked; a pick renames the trigger's channel.
void trigger_channel_menu(const Dataset& session, std::string& channel, bool& changed);

// A lap row's context menu: erase, and merge with the next when there is one.
void lap_row_menu(std::size_t i, std::size_t lap_count, LapEditRequests& requests);

// The lap list: one row per lap, the fastest lap highlighted when there are two laps or more.
void split_window_lap_rows(std::span<const Lap> laps, std::optional<std::size_t> fastest,
                           std::optional<XRange>& zoom, LapEditRequests& requests);
void split_window_lap_row(const Lap& lap, std::size_t i, std::size_t lap_count, fw::Color colour,
                          std::optional<XRange>& zoom, LapEditRequests& requests);

// The erase and merge buttons at the right edge of a lap row (no merge on the last row).
void lap_row_actions(std::size_t i, std::size_t lap_count, LapEditRequests& requests);

}  // namespace vexo
