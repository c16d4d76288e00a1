#pragma once
// The cursor as the video reads it and the time the video hands back. While the joined laps
// are shown the cursor counts on their axis, and the video, which plays the session's own
// time, crosses that axis both ways.

#include <optional>

#include "session/loading/loaded_session.h"

namespace vexo {

// `cursor` (on the shown axis) in the session time the video window works on.
double video_cursor_in(const LoadedSession& loaded, double cursor);

// The cursor once the video moved the time it was given (`given`) to `returned`: none when it
// moved by no more than 1e-9; else `returned` itself, or on the joined laps its place there.
// Past their end playback stops at the end, or starts over from 0 when the cursor (`cursor`)
// was already at the end while playing; `playing` is cleared when it stops.
std::optional<double> video_cursor_back(const LoadedSession& loaded, double cursor, double given,
                                        double returned, bool& playing);

}  // namespace vexo
