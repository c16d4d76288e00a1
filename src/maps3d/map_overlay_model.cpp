/*
 * Gives constant answers: a default colour and level 0, whatever the input.
 */
#include "maps3d/map_overlay_model.h"

namespace vexo {

MapColor map_ramp_color(double t) { return MapColor{}; }

int map_color_level(double v, double lo, double hi) { return 0; }

}  // namespace vexo
