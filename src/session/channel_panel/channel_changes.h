#pragma once
// The one step that makes the edits of the session's channel table asked for during a frame
// (channels/channel_requests.h). Nothing else changes the table of a loaded
// session (installing and closing a session replace it whole): a window that drew from the
// table this frame never sees it change under it, and every plot curve is brought in step
// with the new table once, however many edits the frame made.

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "data/dataset.h"
#include "session/channels/channel_requests.h"
#include "session/computed_channels/formula_refresh.h"

namespace vexo {

struct AliasGlossaryState;
struct Comparison;
struct LapConfig;
struct LoadedSession;
struct StatusLine;
struct ViewState;
struct VirtualChannelEditor;

// What the step changes besides the table.
struct ChannelChangeTargets {
  LoadedSession& loaded;
  Comparison& compare;
  ViewState& view;
  FormulaRecompute& formulas;
  StatusLine& status;
  VirtualChannelEditor& editor;
  AliasGlossaryState& alias_window;
  const LapConfig& lap_config;
};

// Makes the requests: first the calibration and filter edits, whose indices name the table
// as the frame's windows saw it (an index outside it is ignored; the joined-laps view gets
// the same edit), then the others in order. Then, once for all of them: the formula
// channels are computed again when the table changed (a worker's installed values need
// none); after a georeference the map and, if asked, the laps follow the new positions; the
// joined-laps view is built again when the laps asked for it or the table changed otherwise
// than by an edit; when channel names moved, every curve of every tab is bound again by name
// (a curve whose channel went is removed, or held after an alias edit; after one the laps are
// cut again first) and every curve is refreshed, else only the curves
// that show a changed or recomputed channel are; after a formula channel changed, the active
// windows that show one get their fixed scales fitted (every active window after the fused
// channels were replaced); the time windows are framed when a
// lap request asked for it; the saved mark takes in the automatic channels. Without a
// session the requests are dropped. True when something changed.
bool apply_channel_changes(ChannelChangeTargets targets, ChannelChanges changes);

// Makes a formula channel request on `ds` alone (the editor's refusal in `editor.error`);
// true when the table changed. The step above uses it and refreshes after it.
bool apply_formula_channel_request(VirtualChannelEditor& editor, Dataset& ds,
                                   const ChannelRequest& request);

}  // namespace vexo
