#pragma once
// What the user asked for in the comparison panel during one frame. The list is walked
// first and these are applied once it is finished, so it never changes under the walk.

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

struct DragEntryRequest {
  bool set = false;  // false: clear the offset-drag entry
  std::size_t entry = 0;
};

struct ComparisonActions {
  std::vector<std::pair<CompareSource, std::optional<std::size_t>>> ticks;
  std::vector<std::pair<std::size_t, double>> offset_edits;  // (entry position, new offset)
  std::optional<DragEntryRequest> drag_entry;
  std::vector<std::size_t> alignment_requests;  // entry positions
  std::optional<std::pair<CompareSource, std::size_t>> new_delta_reference;
  // The panel's and the list's own buttons, taken before the requests above.
  bool show_deltas = false;
  bool untick_all = false;
  bool add_file = false;
  // What the open dialog gave for `add_file`, asked once the list is finished; none when the
  // dialog was cancelled.
  std::optional<std::filesystem::path> file_to_add;
};

// Applies the frame's requests in their fixed order: the deltas window, untick all, add the
// file, ticks, offset
// edits (positions past the entries ignored), the delta reference, the drag entry, then the
// alignments.
void apply_comparison_actions(LoadedSession& loaded, Comparison& compare, ViewState& view,
                              StatusLine& status, const LapConfig& lap_config,
                              const ComparisonActions& actions);

}  // namespace vexo
