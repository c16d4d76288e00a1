#pragma once
// The fusion's inputs as its filters read them: every series indexed like the session time
// base, one value per time-base sample, whatever time base its channel has.
//
// A channel on its own time base is brought onto the session's: an IMU input is interpolated
// linearly between its samples, a GPS input (and the fix validity) is held at its last sample,
// so a fix stays the same until the receiver wrote a new one. Where an input has no sample (past
// its end, before its start, beyond a channel shorter than the time base) the input is absent
// at that sample: an IMU value reads 0, a GPS value NaN.

#include <optional>
#include <span>
#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"

namespace vexo::fusion {

// One resolved input; none when its channel is not chosen or not in the session.
using Series = std::optional<std::vector<double>>;

struct ImuSeries {
  Series ax, ay, az;  // m/s², body forward / right / down
  Series wx, wy, wz;  // rad/s
};

struct GpsSeries {
  Series lat, lon;  // rad
  Series alt;       // m, up
  Series speed;     // m/s
  Series course;    // degrees from north toward east
  Series valid;     // the session's "gps_valid", unscaled: 0 marks an invalid fix
};

struct FusionInputs {
  std::span<const double> t;  // the session time base, seconds
  ImuSeries imu;
  GpsSeries gps;
};

// The input's raw values times its factor, on the session time base; none when the input
// has no channel or the session has no channel of exactly that name (no source prefix).
Series resolve_input(const Dataset& ds, const InputRef& input);
// An IMU input: the same, prefiltered over its channel's own times first (a channel on the
// session time base with more values than it is used unfiltered).
Series resolve_imu_input(const Dataset& ds, const InputRef& input, const Filter& filter);

// The eleven inputs and the validity series of `config`, on `ds`'s time base.
FusionInputs resolve_fusion_inputs(const Dataset& ds, const FusionConfig& config);

// Whether the fix at sample i may be used: not flagged invalid (a NaN flag counts as valid),
// a finite latitude other than 0 (a receiver without a fix writes 0) and a finite longitude.
// Needs both position inputs.
bool usable_fix(const GpsSeries& gps, std::size_t i);

// Value i of a series, or `absent` when there is none.
inline double at(const Series& s, std::size_t i, double absent) {
  return s ? (*s)[i] : absent;
}

}  // namespace vexo::fusion
