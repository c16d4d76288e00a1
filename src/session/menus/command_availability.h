#pragma once
// When the commands that the menus and the command palette share can run. Both ask here, so
// a command dimmed in its menu is dimmed in the palette as well, for the same reason.

#include "session/shell/app_state.h"

namespace vexo {

// Most commands work on the loaded session.
bool has_session(const LoadedSession& loaded);

// A camera recording can always be imported: it becomes the session when none is open.
bool video_import_available();

// The estimate from sound can always be turned on: without a video it waits for one.
bool sound_engine_speed_available();

// The estimator window shows the sound of the session's video.
bool engine_speed_estimator_available(const AttachedMedia& media);

// The delta-time channels compare against the reference lap, so they need compare mode.
bool delta_channels_available(const LoadedSession& loaded, const Comparison& compare);

// The built-in user guide is not written yet.
bool user_guide_available();

}  // namespace vexo
