/*
 * Turns the GPS fixes of one lap into a path measured in metres, finds the corners along it and
 * measures each one. The path is resampled every 2 m into signed curvature; stretches of strong
 * curvature in one direction are joined across short gaps and filtered by turning angle. Distance
 * along the path ties the steps together: corners are stored as positions, and a speed is found by
 * turning a position into a time first, because the speed series has its own time axis.
 */
#include "analysis/corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string_view>

#include "analysis/dist.h"
#include "base/numbers.h"
#include "base/saturate.h"

namespace vexo {
namespace {

constexpr double kMetresPerDegree = 111320.0;  // used for latitude as well as longitude
constexpr std::size_t kMinLapFixes = 9;
constexpr std::size_t kMinKeptFixes = 8;
constexpr double kMinPathLength = 50.0;  // m: a path must be longer than this
constexpr double kDuplicateFix = 0.001;  // m
constexpr double kStep = 2.0;            // m between profile positions
constexpr std::size_t kChord = 4;        // profile positions to each side of a curvature point
constexpr std::size_t kSmoothHalf = 2;   // half-width of the centred average
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kBrakeWindow = 400.0;  // m before the apex searched for the braking point
constexpr double kMinBrakeDrop = 3.0;   // km/h

// Gives 1, -1 or 0; zero and NaN both give 0.
int sign_of(double v) {
  return (v > 0.0) - (v < 0.0);
}

double time_at(const LapPath& path, double position) {
  return interpolate_sorted(path.s, path.t, position);
}

double speed_at(const LapPath& path, const SpeedSeries& speed, double position) {
  return interpolate_sorted(speed.times, speed.kmh, time_at(path, position));
}

// Calls visit(p) for p = from, from + 2, … while p ≤ to. Positions past the path's end all
// read the end's time, so with `stop_at_end` the walk ends at the first one that reaches it.
template <class Visit>
void walk_positions(const LapPath& path, double from, double to, bool stop_at_end, Visit visit) {
  // An infinite `to` without `stop_at_end` would keep the loop running forever.
  if (!std::isfinite(from) || !std::isfinite(to)) return;
  const double end = path.s.empty() ? 0.0 : path.s.back();
  for (std::size_t j = 0;; ++j) {
    // Computed from the index rather than by repeated addition, so rounding errors do not pile up
    // along a long walk.
    const double p = from + kStep * static_cast<double>(j);
    // The position that reaches the end is still visited: with the path ending at 101, a walk from
    // 98 to 110 with `stop_at_end` visits 98, 100 and 102.
    if (!(p <= to)) return;
    visit(p);
    if (stop_at_end && p >= end) return;
  }
}

// A run of profile positions [start, end) and the sum of its curvature, added in order.
struct Run {
  std::size_t start = 0;
  std::size_t end = 0;
  double sum = 0.0;
};

// Two thresholds keep a corner whole: a run extends while curvature holds `stay`, but counts only
// if it reaches `enter` somewhere. With enter 0.01 and stay 0.004, the values 0.005, 0.012, 0.006,
// 0.003 give one run of the first three, while 0.005, 0.006 alone give none.
std::vector<Run> curvature_runs(std::span<const double> kappa, double enter, double stay) {
  std::vector<Run> runs;
  const std::size_t n = kappa.size();
  for (std::size_t i = 0; i < n;) {
    // Negated so that a NaN curvature is skipped too. Whatever passes satisfies the inner loop at
    // least once, so i always advances.
    if (!(std::abs(kappa[i]) >= stay)) {
      ++i;
      continue;
    }
    const int sign = sign_of(kappa[i]);
    Run run{i, i, 0.0};
    double peak = 0.0;
    while (run.end < n && std::abs(kappa[run.end]) >= stay && sign_of(kappa[run.end]) == sign) {
      peak = std::max(peak, std::abs(kappa[run.end]));
      run.sum += kappa[run.end];
      ++run.end;
    }
    if (peak >= enter) runs.push_back(run);
    // A change of sign ends the run without skipping a position, so an S-bend gives two runs that
    // touch.
    i = run.end;
  }
  return runs;
}

// Same-direction runs at most `gap` positions apart become one, the positions in between
// included.
std::vector<Run> merge_runs(std::span<const Run> runs, std::span<const double> kappa,
                            std::size_t gap) {
  std::vector<Run> merged;
  for (const Run& run : runs) {
    if (!merged.empty()) {
      Run& last = merged.back();
      // Runs arrive in order and do not overlap, so the unsigned subtraction cannot wrap.
      if (run.start - last.end <= gap && sign_of(last.sum) == sign_of(run.sum)) {
        // Starts at the old end, so it adds the gap and the new run together; run.sum must not be
        // added on top.
        for (std::size_t k = last.end; k < run.end; ++k) last.sum += kappa[k];
        last.end = run.end;
        continue;
      }
    }
    merged.push_back(run);
  }
  return merged;
}

}  // namespace

// Keeps the fixes with start <= time <= end and projects them onto a flat plane around the first
// one, x to the east and y to the north. The binary searches need the track times in ascending
// order. Too few fixes or too short a path gives nullopt.
std::optional<LapPath> lap_path_from_track(const TrackPoints& track, double start, double end) {
  // NaN compares false with every time, so a NaN start would select from the first fix and a NaN
  // end up to the last.
  if (std::isnan(start) || std::isnan(end)) return std::nullopt;
  const std::size_t n = std::min(track.times.size(), track.points.size());
  const auto times_end = track.times.begin() + static_cast<std::ptrdiff_t>(n);
  const auto first = std::lower_bound(track.times.begin(), times_end, start);
  const auto last = std::upper_bound(track.times.begin(), times_end, end);
  // The order test comes first because a negative difference would turn into a huge count in the
  // cast.
  if (last <= first || static_cast<std::size_t>(last - first) < kMinLapFixes) return std::nullopt;

  const std::size_t i0 = static_cast<std::size_t>(first - track.times.begin());
  const std::size_t i1 = static_cast<std::size_t>(last - track.times.begin());
  const double lat0 = track.points[i0][0];
  const double lon0 = track.points[i0][1];
  // A degree of longitude shrinks with the cosine of latitude: at 60 degrees it is 55660 m. The
  // first fix's latitude serves the whole lap.
  const double east = kMetresPerDegree * std::cos(lat0 * std::numbers::pi / 180.0);

  LapPath path;
  path.t.push_back(track.times[i0]);
  path.s.push_back(0.0);
  path.x.push_back(0.0);
  path.y.push_back(0.0);
  for (std::size_t i = i0 + 1; i < i1; ++i) {
    const double x = (track.points[i][1] - lon0) * east;
    const double y = (track.points[i][0] - lat0) * kMetresPerDegree;
    // Measured from the last kept fix, not the previous one, so a creep of less than a millimetre
    // per fix adds up until a fix is kept.
    const double d = std::hypot(x - path.x.back(), y - path.y.back());
    // A stopped car repeats its fix; dropping it keeps the lengths strictly increasing.
    if (!(d >= kDuplicateFix)) continue;
    path.t.push_back(track.times[i]);
    path.s.push_back(path.s.back() + d);
    path.x.push_back(x);
    path.y.push_back(y);
  }
  // Counted again because dropping repeats can shrink a lap of many fixes to a single point.
  if (path.s.size() < kMinKeptFixes || !(path.s.back() > kMinPathLength)) return std::nullopt;
  return path;
}

std::optional<LapPath> build_lap_path(const Dataset& ds, double start, double end,
                                      std::string_view lat_name, std::string_view lng_name) {
  return lap_path_from_track(gps_track_points(ds, lat_name, lng_name), start, end);
}

CurvatureProfile curvature_profile(const LapPath& path) {
  const double length = path.s.empty() ? 0.0 : path.s.back();
  // A path of 101 m gives 50 steps and 51 positions, 0 to 100 m; the remainder shorter than one
  // step is left out.
  const std::size_t steps = saturating_cast<std::size_t>(std::floor(length / kStep));
  // Adding one to a saturated step count would wrap it to 0.
  const std::size_t count = steps == std::numeric_limits<std::size_t>::max() ? steps : steps + 1;

  CurvatureProfile out;
  out.positions.resize(count);
  std::vector<double> xs(count);
  std::vector<double> ys(count);
  for (std::size_t k = 0; k < count; ++k) {
    out.positions[k] = kStep * static_cast<double>(k);
    xs[k] = interpolate_sorted(path.s, path.x, out.positions[k]);
    ys[k] = interpolate_sorted(path.s, path.y, out.positions[k]);
  }

  // The signed inverse radius of the circle through the points 8 m before and after.
  std::vector<double> raw(count, 0.0);
  // The first and last four positions have no neighbour 8 m away and keep zero curvature. The test
  // also stops count - kChord from wrapping on a short path.
  if (count > 2 * kChord) {
    for (std::size_t k = kChord; k < count - kChord; ++k) {
      const double x1 = xs[k - kChord], y1 = ys[k - kChord];
      const double x2 = xs[k], y2 = ys[k];
      const double x3 = xs[k + kChord], y3 = ys[k + kChord];
      const double a = std::hypot(x2 - x1, y2 - y1);
      const double b = std::hypot(x3 - x2, y3 - y2);
      const double c = std::hypot(x3 - x1, y3 - y1);
      // Coinciding points would divide by zero; c alone can vanish when the path doubles back on
      // itself.
      if (a > 1e-6 && b > 1e-6 && c > 1e-6) {
        // Four times the triangle's area over the product of its sides, positive for a left turn.
        // The points (1, 0), (0, 1), (-1, 0) give 2 * 2 / (√2 * √2 * 2) = 1, the inverse of their
        // circle's radius.
        raw[k] = 2.0 * ((y3 - y2) * (x2 - x1) - (y2 - y1) * (x3 - x2)) / (a * b * c);
      }
    }
  }

  out.curvature.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    // The window is cut at the ends and divided by what is left in it: position 0 averages three
    // values, an inner one five.
    const std::size_t lo = k >= kSmoothHalf ? k - kSmoothHalf : 0;
    const std::size_t hi = std::min(k + kSmoothHalf, count - 1);
    double sum = 0.0;
    for (std::size_t j = lo; j <= hi; ++j) sum += raw[j];
    out.curvature[k] = sum / static_cast<double>(hi - lo + 1);
  }
  return out;
}

// Gives one curvature per path point, although the profile is evenly spaced and the points are
// not.
std::vector<double> path_curvature_at_samples(const LapPath& path) {
  const CurvatureProfile profile = curvature_profile(path);
  std::vector<double> out;
  out.reserve(path.s.size());
  for (double s : path.s)
    out.push_back(interpolate_sorted(profile.positions, profile.curvature, s));
  return out;
}

// Thresholds the curvature into runs, merges them, then turns each run that bends far enough into
// a Corner. `path` serves only to look up speeds, so the profile must come from the same path for
// its positions to mean the same places.
std::vector<Corner> detect_corners_on_profile(const CurvatureProfile& profile, const LapPath& path,
                                              const std::optional<SpeedSeries>& speed,
                                              const CornerConfig& config) {
  const std::span<const double> kappa = profile.curvature;
  const std::size_t count = std::min(kappa.size(), profile.positions.size());
  if (count <= 4) return {};
  const std::span<const double> curve = kappa.first(count);

  // fmax: a threshold that is not a number falls back to its floor.
  const double enter = 1.0 / std::fmax(config.r_enter, 5.0);
  // An r_enter of 100 m gives enter 0.01 and stay 0.004, so a corner must tighten to a 100 m
  // radius somewhere but extends out to where the radius passes 250 m.
  const double stay = 0.4 * enter;
  // Converts metres to 2 m positions, at least one: a merge gap of 20 m becomes 10.
  const std::size_t gap = saturating_cast<std::size_t>(std::fmax(config.merge_gap_m * 0.5, 1.0));
  const std::vector<Run> runs = merge_runs(curvature_runs(curve, enter, stay), curve, gap);

  std::vector<Corner> corners;
  for (const Run& run : runs) {
    // Curvature summed over distance is the angle turned. The 2.0 is the profile spacing and must
    // change together with kStep. 25 positions at 0.02 give 1 radian, about 57.3 degrees.
    const double angle = std::abs(2.0 * run.sum * kDegreesPerRadian);
    if (config.min_angle_deg > angle) continue;

    std::size_t peak_at = run.start;
    double peak = std::abs(curve[run.start]);
    for (std::size_t k = run.start + 1; k < run.end; ++k) {
      if (std::abs(curve[k]) > peak) {
        peak = std::abs(curve[k]);
        peak_at = k;
      }
    }
    // run.end is exclusive and a run holds at least one position, so this is its last position.
    const std::size_t last = std::min(count - 1, run.end - 1);

    Corner c;
    c.entry = profile.positions[run.start];
    c.exit = profile.positions[last];
    c.radius = peak > 1e-9 ? 1.0 / peak : kInf;
    c.angle_deg = angle;
    c.left = run.sum > 0.0;
    c.apex = profile.positions[peak_at];
    // With speeds the apex is the slowest place, the earliest one on a tie; without them, or with
    // no finite speed in the run, it stays at the tightest point.
    if (speed) {
      double slowest = kInf;
      for (std::size_t k = run.start; k <= last; ++k) {
        const double v = speed_at(path, *speed, profile.positions[k]);
        if (std::isfinite(v) && v < slowest) {
          slowest = v;
          c.apex = profile.positions[k];
        }
      }
    }
    // Numbered after the angle filter, so the numbers run 1, 2, 3 without holes.
    c.number = static_cast<int>(corners.size()) + 1;
    corners.push_back(c);
  }
  return corners;
}

std::vector<Corner> detect_corners(const LapPath& path, const std::optional<SpeedSeries>& speed,
                                   const CornerConfig& config) {
  return detect_corners_on_profile(curvature_profile(path), path, speed, config);
}

CornerMetrics corner_metrics(const LapPath& path, const std::optional<SpeedSeries>& speed,
                             const Corner& corner) {
  CornerMetrics m;
  m.t_entry = time_at(path, corner.entry);
  m.t_exit = time_at(path, corner.exit);
  // fmax also turns a NaN difference into 0.
  m.duration_s = std::fmax(m.t_exit - m.t_entry, 0.0);
  // Without speeds, the speed, braking and lateral fields keep their defaults.
  if (!speed) return m;

  const auto speed_of_time = [&](double t) {
    return interpolate_sorted(speed->times, speed->kmh, t);
  };
  m.v_entry_kmh = speed_of_time(m.t_entry);
  m.v_exit_kmh = speed_of_time(m.t_exit);

  double slowest = kInf;
  walk_positions(path, corner.entry, corner.exit, true, [&](double p) {
    const double v = speed_at(path, *speed, p);
    if (std::isfinite(v)) slowest = std::min(slowest, v);
  });
  // When no walked position has a finite speed, the speed at the apex stands in.
  m.v_min_kmh = std::isfinite(slowest) ? slowest : speed_of_time(time_at(path, corner.apex));

  // The braking point: the last place before the apex still within a hair of the top speed
  // of the approach.
  std::array<double, 256> window_pos{};
  std::array<double, 256> window_v{};
  std::size_t window = 0;
  double v_max = -kInf;
  // The walk runs forward from 400 m before the apex, or from the start of the path if that is
  // nearer. That is at most 201 positions, which fit in the fixed arrays.
  walk_positions(path, std::fmax(corner.apex - kBrakeWindow, 0.0), corner.apex, false,
                 [&](double p) {
                   if (window == window_pos.size()) return;
                   const double v = speed_at(path, *speed, p);
                   window_pos[window] = p;
                   window_v[window] = v;
                   ++window;
                   if (std::isfinite(v)) v_max = std::max(v_max, v);
                 });
  // A NaN minimum speed makes this false, so no braking point is reported.
  if (std::isfinite(v_max) && v_max - m.v_min_kmh >= kMinBrakeDrop) {
    // The margin is 2 % of the speed drop but at least 0.5 km/h: 200 down to 100 gives a threshold
    // of 198, and 120 down to 110 gives 119.5.
    const double threshold = v_max - std::max(0.02 * (v_max - m.v_min_kmh), 0.5);
    // Searches backwards from the apex, so the first hit is the latest such place; NaN speeds
    // never pass the comparison.
    for (std::size_t k = window; k-- > 0;) {
      if (window_v[k] >= threshold) {
        // Positive when braking starts before the entry, negative when it starts inside the
        // corner: entry 500 and braking point 430 give 70.
        m.brake_before_entry_m = corner.entry - window_pos[k];
        m.brake_length_m = std::fmax(corner.apex - window_pos[k], 0.0);
        break;
      }
    }
  }

  if (std::isfinite(corner.radius) && corner.radius > 1.0) {
    // Converts km/h to m/s for v² / r: 90 km/h is 25 m/s, which on a 50 m radius is 12.5 m/s²
    // before dividing by kGravity.
    const double v = m.v_min_kmh / 3.6;
    const double g = v * v / corner.radius / kGravity;
    m.lat_g = std::isfinite(g) ? g : 0.0;
  }
  return m;
}

// Takes the first usable channel in the order of the list. One that is present but has under two
// samples, or unequal counts of times and values, is passed over for the next name.
std::optional<SpeedSeries> speed_series_kmh(const Dataset& ds) {
  struct Source {
    std::string_view name;
    double factor;
  };
  static constexpr Source kSources[] = {{"gps_speed_kmh", 1.0},
                                        {"fus_speed_kmh", 1.0},
                                        {"speed", 1.0},
                                        {"fused_speed", 3.6},  // m/s
                                        {"Speed", 1.0}};
  for (const Source& source : kSources) {
    const auto index = find_channel(ds, source.name);
    if (!index) continue;
    const Channel& ch = ds.channels[*index];
    const std::span<const double> times = effective_time(ds, ch);
    if (times.size() < 2 || times.size() != ch.values.size()) continue;
    SpeedSeries out;
    out.times.assign(times.begin(), times.end());
    out.kmh.reserve(ch.values.size());
    // For fused_speed, a shown value of 20 becomes 72 km/h.
    for (double raw : ch.values) out.kmh.push_back(shown_value(ch, raw) * source.factor);
    return out;
  }
  return std::nullopt;
}

}  // namespace vexo
