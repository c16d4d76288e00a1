#pragma once
// The three ground-height services the user can pick for the track's altitude, and what
// each implies for the track: the grid its fixes are merged on before asking, and the pause
// between two requests that keeps within the service's rate.

#include <array>
#include <chrono>
#include <cstdint>

namespace vexo {

enum class ElevationSource : std::uint8_t {
  OpenMeteo = 0,  // Open-Meteo's elevation endpoint, Copernicus 90 m
  Srtm30m = 1,    // OpenTopoData, dataset "srtm30m"
  EuDem25m = 2,   // OpenTopoData, dataset "eudem25m"
};

inline constexpr std::array<ElevationSource, 3> kElevationSources = {
    ElevationSource::OpenMeteo, ElevationSource::Srtm30m, ElevationSource::EuDem25m};

// The menu's label in the current language.
const char* elevation_source_label(ElevationSource source);

// True for the OpenTopoData datasets, whose answer is the `results` record.
bool elevation_source_is_topo(ElevationSource source);

// The grid step, in degrees, on which the track's fixes are merged before asking.
double elevation_cell_step(ElevationSource source);

// The wait before every request of a run but the first.
std::chrono::milliseconds elevation_batch_pause(ElevationSource source);

}  // namespace vexo
