#pragma once
// The overlay's geometry and colours, apart from any painter: the colour ramp, the runs of
// equal colour along a coloured track, the gate's dashes, the car's outline and the corner
// labels' boxes.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "maps3d/gps_map_state.h"

namespace vexo {

struct RampStop {
  double position;
  std::uint8_t r, g, b;
};
inline constexpr std::array<RampStop, 5> MAP_RAMP{{{0.0, 36, 98, 224},
                                                   {0.25, 30, 184, 208},
                                                   {0.5, 46, 196, 94},
                                                   {0.75, 242, 192, 30},
                                                   {1.0, 232, 51, 37}}};

// Projected and decimated track points kept between frames (no allocation once warm).
struct MapOverlayCache {
  std::uint64_t track_version = ~std::uint64_t{0};
};

// The ramp colour of t in 0..1, opaque.
MapColor map_ramp_color(double t);

// The colour level 0..31 of a value on the scale.
int map_color_level(double v, double lo, double hi);

}  // namespace vexo
