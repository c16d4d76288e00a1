#pragma once
// The floating GPS map window over the central area.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "map_model/gps_map_state.h"
#include "plot_model/common/frame_context.h"

namespace vexo {

// Shows the window while `open`; its outer rectangle, or none when it is not shown.
std::optional<ImRect> show_gps_map_window(GpsMapState& state, const FrameContext& frame,
                                          const ImRect& central_area, const Dataset& ds,
                                          double cursor);

}  // namespace vexo
