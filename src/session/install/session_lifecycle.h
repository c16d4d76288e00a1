#pragma once
// A session install or close replaces whole records. Each record's defaults are what a new
// or closed session starts from; what outlives a session is named here, once, and copied
// from the replaced record into the fresh one. The install's rollback takes the same fresh
// records, so it never lists fields of its own.

#include <cstdint>

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

enum class SessionChange : std::uint8_t { Install, Close };

// The serial stays the replaced session's: the change itself counts it on. A close keeps
// the aliases' record of what they made, like the aliases themselves.
LoadedSession kept_across_sessions(const LoadedSession& old, SessionChange change);
// The delta reference's mode and choice outlive any change; an install keeps the
// comparison on, a close turns it off.
Comparison kept_across_sessions(const Comparison& old, SessionChange change);
// The tabs restart as one empty tab with no pane focused or maximised; the arrangement, the
// function-key layout, the lap strip, the window numbering and the layout save stay. A close
// keeps the shared X range and the layout last written; an install drops both.
ViewState kept_across_sessions(const ViewState& old, SessionChange change);
// An install restarts the lap settings but keeps the standing-start thresholds.
LapConfig kept_across_sessions(const LapConfig& old);

}  // namespace vexo
