#pragma once
// The GPS map's floating window over the central area, as the host frames it; its contents
// are the map view.

#include <string>

#include "map_model/gps_map_state.h"
#include "plot_model/common/floating_frame.h"

namespace vexo {

// No title bar (the map's own title row names, maximises and closes it), and no place in
// the snapping of the plot windows.
inline constexpr FloatingFrame kGpsMapWindowFrame{.width = 520.0f,
                                                  .height = 420.0f,
                                                  .min_width = 60.0f,
                                                  .min_height = 30.0f,
                                                  .title_bar = false,
                                                  .scrollbar = false,
                                                  .in_grid = true};

// The title is the toolkit's only; the salt keeps the window of each map apart.
std::string gps_map_window_name(const GpsMapState& state);

}  // namespace vexo
