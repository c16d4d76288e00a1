#pragma once
// The window made ready for the loaded session the first time it is shown for it: the last
// search and run forgotten, the position channels taken from their usual names and the start
// time from the session's clock. The offset, the smoothing and the correction kind stay.

namespace vexo {

struct Dataset;
struct RtkWindowState;

// Does nothing while the state was prepared for the session's source path already.
void prepare_rtk_for_session(RtkWindowState& state, const Dataset& session);

}  // namespace vexo
