#pragma once
// What the comparison asks of the video window each frame: one place per compared entry
// whose session has a video, or none at all outside compare mode.

#include <cstdint>

#include "plot_model/common/plot_curve.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "video_model/video_places.h"

namespace vexo {

// A colour packed as the interface draws it: red in the low byte, alpha in the high one.
std::uint32_t packed_rgba(CurveColor colour);

// The sessions and entries of the comparison as the places read them. The main session's
// video is the window's own; a compared file's is the one it was imported with. The data
// sets and laps are lent for the frame.
PlaceInputs video_place_inputs(const LoadedSession& loaded, const Comparison& compare,
                               const VideoWindow& window);

// The window's places made to match the comparison: built from its entries in compare mode,
// all dropped (with their players) outside it.
void sync_video_places(VideoWindow& window, const LoadedSession& loaded, const Comparison& compare);

}  // namespace vexo
