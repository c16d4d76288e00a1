#pragma once
// One epoch of the base's single-point solution, from a given starting position. The
// scratch lists are kept by the caller so that a day of epochs allocates them once.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "rinex/rinex_navigation.h"
#include "rinex/rinex_observations.h"
#include "rtk/base_spp.h"
#include "rtk/geodesy.h"

namespace vexo::rtk {

struct SppScratch {
  struct Usable {
    std::uint8_t prn = 0;
    double pseudorange = 0;  // ionosphere-free, metres
  };
  struct Fitted {
    Ecef position{};   // turned for the Earth's rotation during the travel
    double clock = 0;  // seconds
    double sin_elevation = 0;
    double pseudorange = 0;
  };
  std::vector<Usable> usable;  // the epoch's satellites with both codes in range
  std::vector<Fitted> fitted;  // the current iteration's satellites
};

struct SppEpochFit {
  std::optional<SppSolution> solution;
  // Iterations that computed the usable satellites' positions (each satellite with an
  // ephemeris once per iteration).
  int iterations = 0;
};

SppEpochFit solve_spp_epoch(const rinex::ObsEpoch& epoch, const rinex::EphemerisTable& table,
                            const Ecef& start, SppScratch& scratch);

}  // namespace vexo::rtk
