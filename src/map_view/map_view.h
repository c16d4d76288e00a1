#pragma once
// One GPS map drawn into the rest of the current window: title row, placement hints, tiles,
// track, car and lines; also fits the view, follows the car and takes placement clicks.

#include "map_model/gps_map_state.h"
#include "plot_model/common/frame_context.h"

namespace vexo {

void map_view_ui(GpsMapState& state, const FrameContext& frame, const Dataset& ds, double cursor);

}  // namespace vexo
