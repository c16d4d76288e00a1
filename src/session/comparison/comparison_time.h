#pragma once
// The time axes of the views against the session's own time: the joined laps' and the
// comparison's.

#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"

namespace vexo {

// The cursor in session time: in compare mode the first compared entry of the session that
// names a lap shifts it by that lap's start minus the entry's offset.
double cursor_in_session_time(const LoadedSession& loaded, const Comparison& compare);
// The time at which the map shows the car at the cursor `cursor_s`: the cursor on the joined
// laps while they are shown, else the cursor in session time.
double map_time(const LoadedSession& loaded, const Comparison& compare, double cursor_s);
double session_time_of(const LoadedSession& loaded, const Comparison& compare, double t);
// The compared entry that sets the comparison's time axis: the first one of the session,
// when it names one of the session's laps.
const ComparedEntry* comparison_axis_entry(const LoadedSession& loaded, const Comparison& compare);
// A time of the axis the views show in session time: through the joined-laps mapping while a
// joined view is shown, else through the comparison's axis in compare mode.
double shown_to_session_time(const LoadedSession& loaded, const Comparison& compare, double t);

}  // namespace vexo
