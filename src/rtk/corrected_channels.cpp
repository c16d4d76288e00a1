/*
 * Subtracts a base station's position error from the session's own GPS channels.
 * write_rtk_channels looks the channels up by name, takes one pair of metres-to-radians scales for
 * the whole track from its median latitude and height, and has correct_channel_series turn the
 * north and east errors into degrees; altitude is already in metres and needs no scale. Channel
 * times are session seconds while error times are UTC, so session_epoch is added before each
 * lookup through interp_clamped. A sample without a finite time or value becomes NaN, which keeps
 * a corrected channel as long as its source.
 */
#include "rtk/corrected_channels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/dataset.h"
#include "rtk/base_error_series.h"

namespace vexo::rtk {

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
// kWgs84A * (1 - kWgs84E2) in metres, the numerator of the meridian radius.
constexpr double kWgs84AOneMinusE2 = 6335439.3272928195;
constexpr double kNoSample = std::numeric_limits<double>::quiet_NaN();

// Sample i's time: its own time base's element, else the session's; NaN past the end.
double sample_time(std::span<const double> time_base, std::size_t i) {
  return i < time_base.size() ? time_base[i] : kNoSample;
}

std::optional<std::vector<double>> own_time_copy(const Channel& ch) {
  if (!ch.time) return std::nullopt;
  return std::vector<double>(ch.time->begin(), ch.time->end());
}

// Zeros stay, unlike in finite_nonzero_values: an altitude of 0 m is a usable height.
std::vector<double> finite_values(std::span<const double> values) {
  std::vector<double> out;
  for (double v : values) {
    if (std::isfinite(v)) out.push_back(v);
  }
  return out;
}

// Borrowed views of the run's result, which must outlive them.
struct ErrorSeries {
  std::span<const double> times;  // UTC
  std::span<const double> values;
};

// The channel's values minus the base error converted by `scale` (radians per metre) into
// degrees.
CorrectedChannel correct_channel_series(const Dataset& ds, const Channel& ch, ErrorSeries error,
                                        double session_epoch, double scale) {
  const auto time_base = effective_time(ds, ch);
  CorrectedChannel out;
  out.values.reserve(ch.values.size());
  for (std::size_t i = 0; i < ch.values.size(); ++i) {
    const double t = sample_time(time_base, i);
    const double v = ch.values[i];
    // A 2 m north error at 1 / 6371000 radians per metre takes 2 / 6371000 * 57.2958, about
    // 0.000018 degrees, off the latitude.
    out.values.push_back(std::isfinite(t) && std::isfinite(v)
                             ? v + interp_clamped(error.times, error.values, t + session_epoch) *
                                       scale * -kDegPerRad
                             : kNoSample);
  }
  out.time = own_time_copy(ch);
  return out;
}

// The correction applied at each time of `time_base`: minus the base error.
std::vector<double> correction_series(std::span<const double> time_base, ErrorSeries error,
                                      double session_epoch) {
  std::vector<double> out;
  out.reserve(time_base.size());
  for (double t : time_base) {
    // Negated so that it can be added to a raw position: a base error of 1.5 m east gives -1.5.
    out.push_back(std::isfinite(t) ? -interp_clamped(error.times, error.values, t + session_epoch)
                                   : kNoSample);
  }
  return out;
}

}  // namespace

// Linear between the two samples around t and held at the end values outside them: times {0, 10}
// with values {1, 3} give 2 at t = 5 and 3 at t = 12. Only indices present in both spans are used.
// t must not be NaN: it would pass both end tests and leave k at 0, with no sample before it.
double interp_clamped(std::span<const double> times, std::span<const double> values, double t) {
  const std::size_t n = std::min(times.size(), values.size());
  if (n == 0) return kNoSample;
  if (t <= times[0]) return values[0];
  if (t >= times[n - 1]) return values[n - 1];
  const auto it =
      std::lower_bound(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(n), t);
  // The end tests leave times[0] < t < times[n - 1], so k lies in 1..n - 1 and k - 1 is a valid
  // index.
  const auto k = static_cast<std::size_t>(it - times.begin());
  if (times[k - 1] == times[k]) return values[k - 1];
  return values[k - 1] +
         (t - times[k - 1]) * (values[k] - values[k - 1]) / (times[k] - times[k - 1]);
}

// Exact zeros are dropped too, so a run of 0 samples cannot drag the median latitude toward the
// equator.
std::vector<double> finite_nonzero_values(std::span<const double> values) {
  std::vector<double> out;
  for (double v : values) {
    if (std::isfinite(v) && v != 0) out.push_back(v);
  }
  return out;
}

Result<std::vector<CorrectedChannel>> write_rtk_channels(const Dataset& ds, const RtkResult& result,
                                                         double session_epoch,
                                                         std::string_view lat_name,
                                                         std::string_view lon_name,
                                                         std::optional<std::string_view> alt_name) {
  const auto lat_index = find_channel_exact(ds, lat_name);
  if (!lat_index) return Err(fmt::format("Canal {} introuvable.", lat_name));
  const auto lon_index = find_channel_exact(ds, lon_name);
  if (!lon_index) return Err(fmt::format("Canal {} introuvable.", lon_name));
  // An altitude name that matches no channel is not an error: the height stays 0 and "gps_rtk_alt"
  // is left out.
  const std::optional<std::size_t> alt_index =
      alt_name ? find_channel_exact(ds, *alt_name) : std::nullopt;
  const Channel& lat = ds.channels[*lat_index];
  const Channel& lon = ds.channels[*lon_index];

  const std::vector<double> lat_values = finite_nonzero_values(lat.values);
  if (lat_values.empty()) return Err("Canal latitude vide.");
  // One latitude serves the whole track. A point 0.1 degree away from a median of 48 would change
  // the longitude scale by about 0.2 %, or 2 mm on a 1 m error.
  const double lat_deg = median_of(lat_values);
  double height = 0;
  if (alt_index) {
    const std::vector<double> alts = finite_values(ds.channels[*alt_index].values);
    if (!alts.empty()) height = median_of(alts);
  }

  const double phi = lat_deg * kRadPerDeg;
  const double w = 1 - kWgs84E2 * std::sin(phi) * std::sin(phi);
  // Radius of curvature along the meridian, with w * sqrt(w) standing for w to the power 1.5. At
  // 45 degrees it is about 6367 km, against 6389 km for the prime vertical.
  const double meridian = kWgs84AOneMinusE2 / (w * std::sqrt(w));
  const double prime_vertical = kWgs84A / std::sqrt(w);
  const ErrorSeries east{result.times, result.east};
  const ErrorSeries north{result.times, result.north};
  const ErrorSeries up{result.times, result.up};

  std::vector<CorrectedChannel> out;
  CorrectedChannel c_lat =
      correct_channel_series(ds, lat, north, session_epoch, 1 / (meridian + height));
  c_lat.name = "gps_rtk_lat";
  c_lat.unit = "deg";
  out.push_back(std::move(c_lat));
  // Circles of latitude shrink with cos(phi): at 60 degrees a metre east spans about twice the
  // angle it does at the equator.
  CorrectedChannel c_lon = correct_channel_series(ds, lon, east, session_epoch,
                                                  1 / (std::cos(phi) * (prime_vertical + height)));
  c_lon.name = "gps_rtk_lng";
  c_lon.unit = "deg";
  out.push_back(std::move(c_lon));

  if (alt_index) {
    const Channel& alt = ds.channels[*alt_index];
    const auto time_base = effective_time(ds, alt);
    CorrectedChannel c_alt{"gps_rtk_alt", "m", {}, own_time_copy(alt)};
    c_alt.values.reserve(alt.values.size());
    for (std::size_t i = 0; i < alt.values.size(); ++i) {
      const double t = sample_time(time_base, i);
      const double v = alt.values[i];
      c_alt.values.push_back(std::isfinite(t) && std::isfinite(v)
                                 ? v - interp_clamped(up.times, up.values, t + session_epoch)
                                 : kNoSample);
    }
    out.push_back(std::move(c_alt));
  }

  // Both correction channels follow the latitude's time base, one entry per time.
  const auto lat_time = effective_time(ds, lat);
  out.push_back(
      {"gps_rtk_de", "m", correction_series(lat_time, east, session_epoch), own_time_copy(lat)});
  out.push_back(
      {"gps_rtk_dn", "m", correction_series(lat_time, north, session_epoch), own_time_copy(lat)});
  return out;
}

}  // namespace vexo::rtk
