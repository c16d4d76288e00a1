#pragma once
// The base's measured error as east/north/up metres over time: solved positions against the
// official position (absolute) or the base's own median position (relative, drift only),
// screened for outliers, smoothed by a running median then a running mean, and summarised.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "rtk/base_spp.h"
#include "rtk/geodesy.h"

namespace vexo::rtk {

inline constexpr double kGpsMinusUtc = 18.0;  // fixed; no leap-second table

struct BaseErrorSeries {
  std::vector<double> times;  // UTC seconds since 1970
  std::vector<double> east;
  std::vector<double> north;
  std::vector<double> up;
  std::uint64_t valid_count = 0;
  double std_east = 0;
  double std_north = 0;
  double std_up = 0;
  double mean_east = 0;
  double mean_north = 0;
  double mean_up = 0;
  bool absolute = false;
};

// `session_start` and `session_end` are the session's first and last sample in UTC seconds.
// Notes are appended to `notes` in the current language.
Result<BaseErrorSeries> base_error_series(const std::vector<SppSolution>& solutions,
                                          const std::optional<Ecef>& reference,
                                          bool absolute_wanted, double smoothing_s,
                                          double session_start, double session_end,
                                          std::vector<std::string>& notes);

double decimal_year(double utc_seconds);
double median_of(std::span<const double> values);
Ecef median_position(const std::vector<SppSolution>& solutions);
struct Enu {
  double east = 0;
  double north = 0;
  double up = 0;
};
Enu ecef_delta_to_enu(const Ecef& delta, double lat, double lon);
double population_std_dev(std::span<const double> values);
std::vector<double> smooth_error_series(std::span<const double> times,
                                        std::span<const double> values, double window_s);
std::vector<bool> valid_solution_mask(const std::vector<SppSolution>& solutions,
                                      std::span<const double> east, std::span<const double> north,
                                      std::span<const double> up);

}  // namespace vexo::rtk
