#pragma once
// The channel-alias window: its contents, drawn from the alias list and the session, and
// what its step asks after an edit (the alias channels made again, every tab's curves bound
// again by name, the laps cut again), which the channel step makes.
//
// Edits change the list in place; removals are gathered while the rows are drawn and done
// once those rows are drawn, so the list is never changed while it is walked.

#include <cstddef>
#include <optional>
#include <vector>

#include "data/alias_config.h"
#include "data/dataset.h"
#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/shell/dialog_states.h"
#include "session/view/view_state.h"

namespace vexo {

// The window's contents for one frame; `changed` is raised by every edit that changes what
// the aliases resolve to (adding an empty entry or candidate does not).
void alias_editor(const Dataset* session, std::vector<AliasConfig>& aliases, bool& changed);

// "×", the 130-point target field and the resolution mark of entry `index`.
void alias_entry_header(std::size_t index, AliasConfig& entry,
                        std::optional<std::size_t>& remove_entry, bool& changed,
                        const Dataset& session);

// The candidate rows of one entry and the button that appends a candidate.
void alias_candidates_block(std::vector<AliasCandidate>& candidates,
                            std::optional<std::size_t>& remove_candidate, bool& changed,
                            const Dataset& session);

// What the window's frame asks of its step: an edit to apply, the window closed (what is held
// is dropped then, after the edit).
struct AliasWindowOutcome {
  bool changed = false;
  bool closed = false;
};

// The window, while `aliases_open` is set.
AliasWindowOutcome show_alias_window(DialogStates& dialogs, const LoadedSession& loaded,
                                     std::vector<AliasConfig>& aliases);

}  // namespace vexo
