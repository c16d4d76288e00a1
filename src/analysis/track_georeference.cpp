#include "analysis/track_georeference.h"

namespace vexo {

bool georeference_track(Dataset&, const GeoTransform&) { return false; }

}  // namespace vexo
