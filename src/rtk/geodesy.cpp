#include "rtk/geodesy.h"

namespace vexo::rtk {

Geodetic ecef_to_geodetic(const Ecef&) { return {}; }

}  // namespace vexo::rtk
