#pragma once
// One view of the session's video window, drawn in the space the caller gives it (a tile or
// a floating window): the transport bar, the timeline, then the picture or the grid of
// compared places.

#include <cstdint>

#include "data/dataset.h"
#include "video_model/video_window.h"

namespace vexo {

enum class VideoPaneAction : std::uint8_t { None = 0, CloseView = 1, AddView = 2 };

// `cursor` is the session time the pane reads and may move (playing, scrubbing).
VideoPaneAction video_pane_ui(VideoWindow& window, const Dataset& session, double& cursor,
                              std::uint64_t view_id);

}  // namespace vexo
