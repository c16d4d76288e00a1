#include "map_window/map_title_row.h"

namespace vexo {

void map_title_row(GpsMapState& state, const Dataset& ds) {}

}  // namespace vexo
