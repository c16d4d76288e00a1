/*
 * Answers, for a given elevation source, its menu label, answer format, merge step and request
 * pause, through lookups that keep no state.
 */
#include "map_model/elevation_source.h"

#include "i18n/i18n.h"

namespace vexo {

const char* elevation_source_label(ElevationSource source) {
  switch (source) {
    case ElevationSource::OpenMeteo:
      return translate("Open-Meteo — Copernicus 90 m (mondial, bonne dispo)",
                       "Open-Meteo — Copernicus 90 m (global, good uptime)");
    case ElevationSource::Srtm30m:
      return translate("OpenTopoData — SRTM 30 m (mondial)", "OpenTopoData — SRTM 30 m (global)");
    case ElevationSource::EuDem25m:
      return "OpenTopoData — EU-DEM 25 m (Europe)";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new source is left out.
  return "";
}

bool elevation_source_is_topo(ElevationSource source) {
  // A source added later counts as OpenTopoData unless this test changes.
  return source != ElevationSource::OpenMeteo;
}

double elevation_cell_step(ElevationSource source) {
  switch (source) {
    case ElevationSource::OpenMeteo:
      // About 111 m of latitude, near the 90 m data; 0.0003 gives about 33 m.
      return 0.001;
    case ElevationSource::Srtm30m:
      return 0.0003;
    case ElevationSource::EuDem25m:
      return 0.00025;
  }
  return 0.001;
}

std::chrono::milliseconds elevation_batch_pause(ElevationSource source) {
  return source == ElevationSource::OpenMeteo ? std::chrono::milliseconds(400)
                                              : std::chrono::milliseconds(1100);
}

}  // namespace vexo
