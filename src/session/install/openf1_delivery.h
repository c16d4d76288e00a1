#pragma once
// Where a downloaded OpenF1 car goes: with no session open it becomes the session, with its
// official laps kept as given, its details and the library circuit of its track; with a
// session open it joins the comparison beside it, shown with the session's channel setup.

#include "f1/openf1_session.h"
#include "session/shell/app_state.h"

namespace vexo {

// Installs or adds the car and turns comparison mode on. False when nothing was added: an
// install that failed (its error is in the status line) or a car that could not be copied.
bool deliver_openf1_car(AppState& state, DriverLoad car);

}  // namespace vexo
