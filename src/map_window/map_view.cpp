/*
 * Takes the state, dataset and cursor, and returns at once with the state unchanged.
 */
#include "map_window/map_view.h"

namespace vexo {

void map_view_ui(GpsMapState& state, const Dataset& ds, double cursor) {}

}  // namespace vexo
