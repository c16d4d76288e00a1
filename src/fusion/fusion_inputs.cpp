#include "fusion/fusion_inputs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "analysis/dsp.h"

namespace vexo::fusion {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// How a channel on another time base is read at the session's times.
enum class Reading { Interpolated, Held };

const Channel* exact_channel(const Dataset& ds, const std::optional<std::string>& name) {
  if (!name) return nullptr;
  const auto index = find_channel_exact(ds, *name);
  return index ? &ds.channels[*index] : nullptr;
}

std::vector<double> scaled(std::span<const double> values, double mult) {
  std::vector<double> out(values.size());
  std::transform(values.begin(), values.end(), out.begin(), [&](double v) { return v * mult; });
  return out;
}

// The values at the session's times `t` of a series sampled at its own times `own`
// (non-decreasing). Outside the samples the value is `absent`; a held series keeps each
// sample until the next one, and its last one for one more of its steps.
std::vector<double> onto_session_times(std::span<const double> t, std::span<const double> own,
                                       std::span<const double> values, Reading reading,
                                       double absent) {
  std::vector<double> out(t.size(), absent);
  const std::size_t m = std::min(own.size(), values.size());
  if (m == 0) return out;
  const double last_step = m >= 2 ? own[m - 1] - own[m - 2] : 0.0;
  const double held_end = own[m - 1] + (std::isfinite(last_step) ? std::max(last_step, 0.0) : 0.0);
  const auto end = own.begin() + static_cast<std::ptrdiff_t>(m);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const double ti = t[i];
    if (!(ti >= own[0])) continue;  // before the first sample, or a NaN time
    // The last own sample at or before ti.
    const std::size_t j =
        static_cast<std::size_t>(std::upper_bound(own.begin(), end, ti) - own.begin()) - 1;
    if (reading == Reading::Held) {
      if (j + 1 < m || ti <= held_end) out[i] = values[j];
      continue;
    }
    if (j + 1 >= m) {
      if (ti == own[m - 1]) out[i] = values[m - 1];
      continue;
    }
    const double span = own[j + 1] - own[j];
    const double a = span > 0 ? (ti - own[j]) / span : 0.0;
    out[i] = a == 0.0 ? values[j] : values[j] + a * (values[j + 1] - values[j]);
  }
  return out;
}

// A series paired with the session's times by index, cut or padded to their length.
std::vector<double> by_index(std::vector<double> values, std::size_t n, double absent) {
  values.resize(n, absent);
  return values;
}

Series resolve(const Dataset& ds, const InputRef& input, const Filter* filter, Reading reading,
               double absent) {
  const Channel* ch = exact_channel(ds, input.channel);
  if (!ch) return std::nullopt;
  const std::span<const double> t = ds.time;
  std::vector<double> values = scaled(ch->values, input.mult);
  const bool filtered = filter && !std::holds_alternative<FilterNone>(*filter);
  if (!ch->time) {
    // The values pair with the session's times: a prefilter needs them all paired.
    if (filtered && values.size() == t.size()) values = apply_filter(*filter, t, values);
    return by_index(std::move(values), t.size(), absent);
  }
  const std::span<const double> own = *ch->time;
  if (filtered) {
    values.resize(std::min(values.size(), own.size()));
    values = apply_filter(*filter, own.first(values.size()), values);
  }
  return onto_session_times(t, own, values, reading, absent);
}

}  // namespace

Series resolve_input(const Dataset& ds, const InputRef& input) {
  return resolve(ds, input, nullptr, Reading::Held, kNaN);
}

Series resolve_imu_input(const Dataset& ds, const InputRef& input, const Filter& filter) {
  return resolve(ds, input, &filter, Reading::Interpolated, 0.0);
}

bool usable_fix(const GpsSeries& gps, std::size_t i) {
  if (at(gps.valid, i, 1.0) == 0.0) return false;
  const double lat = (*gps.lat)[i];
  return std::isfinite(lat) && lat != 0.0 && std::isfinite((*gps.lon)[i]);
}

FusionInputs resolve_fusion_inputs(const Dataset& ds, const FusionConfig& c) {
  FusionInputs in;
  in.t = ds.time;
  in.imu.ax = resolve_imu_input(ds, c.ax, c.accel_filter);
  in.imu.ay = resolve_imu_input(ds, c.ay, c.accel_filter);
  in.imu.az = resolve_imu_input(ds, c.az, c.accel_filter);
  in.imu.wx = resolve_imu_input(ds, c.wx, c.gyro_filter);
  in.imu.wy = resolve_imu_input(ds, c.wy, c.gyro_filter);
  in.imu.wz = resolve_imu_input(ds, c.wz, c.gyro_filter);
  in.gps.lat = resolve_input(ds, c.gps_lat);
  in.gps.lon = resolve_input(ds, c.gps_lon);
  in.gps.alt = resolve_input(ds, c.gps_alt);
  in.gps.speed = resolve_input(ds, c.gps_speed);
  in.gps.course = resolve_input(ds, c.gps_course);
  in.gps.valid = resolve_input(ds, InputRef{"gps_valid", 1.0});
  return in;
}

}  // namespace vexo::fusion
