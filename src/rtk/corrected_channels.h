#pragma once
// The session's own GPS track with the base error of a run subtracted at each instant:
// "gps_rtk_lat", "gps_rtk_lng", "gps_rtk_alt" (when there is an altitude), and the east and
// north corrections applied, "gps_rtk_de" and "gps_rtk_dn".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "rtk/rtk_run.h"

namespace vexo {
struct Dataset;
}

namespace vexo::rtk {

struct CorrectedChannel {
  std::string name;
  std::string unit;
  std::vector<double> values;
  std::optional<std::vector<double>> time;  // none: the session's shared time base
};

// Raw values (no calibration). `session_epoch` is the UTC time of the session's time zero the
// run was asked for.
Result<std::vector<CorrectedChannel>> write_rtk_channels(
    const Dataset& ds, const RtkResult& result, double session_epoch, std::string_view lat_name,
    std::string_view lon_name, std::optional<std::string_view> alt_name);

// T ascending and not empty; no extrapolation past either end.
double interp_clamped(std::span<const double> times, std::span<const double> values, double t);
std::vector<double> finite_nonzero_values(std::span<const double> values);

}  // namespace vexo::rtk
