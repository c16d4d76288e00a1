/*
 * Reduces a georeference to one axis convention; a known code outranks the flag, so axes 3 gives
 * YUp even when z_up is true.
 */
#include "data/georef_config.h"

namespace vexo {

ModelAxes model_axes(const GeoRef& georef) {
  switch (georef.axes) {
    case 1:
      return ModelAxes::YDown;
    case 2:
      return ModelAxes::ZUp;
    case 3:
      return ModelAxes::YUp;
    default:
      return georef.z_up ? ModelAxes::ZUp : ModelAxes::YDown;
  }
}

}  // namespace vexo
