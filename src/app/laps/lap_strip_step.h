#pragma once
// The lap strip under the central area: its inputs, keys, contents and requests.
//
// Each frame, while the strip is shown and the session has laps, inside its panel:
//   keys (↓ ↑ R)  → current lap, cursor, reference pin
//   inputs        → reference lap, sector bests, card order
//   `lap_bar_contents` → requests, sector display and order
//   requests      → zoom, current lap, pin, comparison, in that order

#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/laps/lap_strip_model.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

// While the strip is shown and the session has laps.
bool lap_strip_shown(const LoadedSession& loaded, const ViewState& view);
// The strip's frame inside its panel; nothing while it is not shown. The sector display and
// the card order chosen in the strip are kept in `analysis`.
void lap_strip_contents(LoadedSession& loaded, Comparison& compare, ViewState& view,
                        AnalysisSettings& analysis);

// The strip's keys pressed this frame.
struct LapStripKeys {
  bool down = false;
  bool up = false;
  bool pin = false;  // R
};
// Moves the current lap (↓ then ↑), puts the cursor at its start when an arrow was pressed,
// pins it as reference on R, and keeps the current lap inside the laps. Laps not empty.
void apply_lap_strip_keys(LoadedSession& loaded, const Comparison& compare, LapStripKeys keys);

// Carries out the cards' requests: zoom the time windows to a sector, select, pin, tick.
void apply_lap_strip_requests(LoadedSession& loaded, Comparison& compare, ViewState& view,
                              const LapStripRequests& requests);

}  // namespace vexo
