#pragma once
// A finished merge replaces the session it was made from. The merge renames every channel of
// the session under its prefix; what the session had built on those names comes along: its
// formula channels, its lap settings and split lines, so the lap strip and the formulas stay.

#include <optional>

#include "data/merge_sources.h"
#include "session/loading/session_preparation.h"
#include "session/shell/app_state.h"

namespace vexo {

// Installs `merged` in place of the loaded session, the first of the merged sources, with the
// merge's notes as its warnings. A formula that read the session's channels and no longer
// finds them says so in the status line. False when the install failed and the previous
// session stayed. `prepared` when a worker prepared the merged data set for the install.
bool install_merged_session(AppState& state, MergedSession merged,
                            std::optional<SessionPreparation> prepared = std::nullopt);

}  // namespace vexo
