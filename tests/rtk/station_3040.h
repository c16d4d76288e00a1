#pragma once
// The base-correction tests' archive contents: GSI station 3040's hour of RINEX 2
// observations (RTKLIB's test data, 2005-04-02 00:00 to 01:00 GPS, every 30 s), cut or
// thinned to a case's needs, its broadcast ephemerides as RINEX 3 navigation, and gzip.

#include <cstdint>
#include <string>
#include <vector>

#include "rtk/geodesy.h"

namespace vexo::testing {

// 2005-04-02 00:00:00 on the GPS clock, the first epoch of the hour.
inline constexpr double kStation3040FirstEpoch = 1112400000;
// The station's known position, metres.
inline constexpr rtk::Ecef kStation3040Position = {-3978241.958, 3382840.234, 3649900.853};

std::string realdata_text(const std::string& relative_path);

// The header and the first `epochs` epochs of the hour (at most 120); epochs from index
// `p2_epochs` on lose their P2 code, which leaves them nothing to solve with.
std::string station_3040_observations(int epochs = 120, int p2_epochs = 120);

// The hour's ephemerides, turned into RINEX 3 navigation by the fixture script.
std::string station_3040_navigation();

std::vector<std::uint8_t> gzip_bytes(const std::string& text);

}  // namespace vexo::testing
