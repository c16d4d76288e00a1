/*
 * Carries out one frame's recorded requests on the live comparison, session and view. The steps
 * run in sequence on the same state, so each one sees what the earlier ones left.
 */
#include "app/comparison/comparison_actions.h"

#include "session/comparison/alignment.h"
#include "session/comparison/compared_files.h"
#include "session/comparison/comparison.h"
#include "session/comparison/comparison_deltas.h"

namespace vexo {

void apply_comparison_actions(LoadedSession& loaded, Comparison& compare, ViewState& view,
                              StatusLine& status, const LapConfig& lap_config,
                              const ComparisonActions& actions) {
  if (actions.show_deltas) open_deltas_window(loaded, view, status);
  // Runs before the ticks, so a tick recorded in the same frame is toggled against an already
  // empty list.
  if (actions.untick_all) {
    compare.compared_entries.clear();
    // A drag left pointing at a position would move whichever selection is ticked next
    // into that place, without the user having asked for it.
    compare.offset_drag_entry.reset();
  }
  if (actions.file_to_add) {
    add_compared_file(loaded, compare, view, status, lap_config, *actions.file_to_add);
  }
  for (const auto& [source, lap] : actions.ticks) toggle_compared_entry(compare, source, lap);
  for (const auto& [position, offset] : actions.offset_edits) {
    if (position < compare.compared_entries.size()) {
      compare.compared_entries[position].time_offset = offset;
    }
  }
  // Picking a reference also switches the mode to Chosen, whatever mode was set before.
  if (actions.new_delta_reference) {
    compare.delta_ref_choice =
        DeltaRefChoice{actions.new_delta_reference->first, actions.new_delta_reference->second};
    compare.delta_ref_mode = DeltaRefMode::Chosen;
  }
  // Three cases: no request keeps the current drag entry, a request with `set` replaces it, and
  // one without `set` clears it.
  if (actions.drag_entry) {
    if (actions.drag_entry->set) {
      compare.offset_drag_entry = actions.drag_entry->entry;
    } else {
      compare.offset_drag_entry.reset();
    }
  }
  for (const std::size_t p : actions.alignment_requests)
    run_alignment_request(compare, status, loaded, view, p);
}

}  // namespace vexo
