/*
 * Builds the point cloud, rings and cursor tail of a plot of one curve against another.
 * refresh_gg_points takes the window's first curve as X and its second as Y, settles the period
 * and recomputes the cached cloud only when its key differs. gg_scale turns the cloud into a
 * scale, from which gg_rings and gg_geometry derive the rings and the mapping to the screen. The
 * tail is not cached: gg_tail_points reads the samples up to the cursor and places them with that
 * geometry. Sample times must ascend, since periods are found by binary search.
 */
#include "plot_model/instruments/gg_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "analysis/resample.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/time/time_readout.h"

namespace vexo {

namespace {

// Rings of one scale never number more than four (the step is at least a third of it); the
// bound only guards the loop against a scale that rounding would keep from reaching.
constexpr int kGgRingLimit = 16;

std::size_t count_below(std::span<const double> times, double t) {
  return static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
}

std::size_t count_not_above(std::span<const double> times, double t) {
  return static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
}

}  // namespace

GgPeriod session_period(const Dataset& session) {
  // The negated compare also turns away NaN times and a recording without length.
  if (session.time.empty() || !(session.time.back() > session.time.front())) return {};
  return {session.time.front(), session.time.back()};
}

GgPeriod gg_period(const Dataset& session, bool follow, std::optional<GgPeriod> linked) {
  const GgPeriod whole = session_period(session);
  if (!follow || !linked || !(linked->start < linked->end)) return whole;
  // Clipped to the recording. A linked period wholly outside it comes out reversed (120 to 150
  // against 0 to 100 gives 120 to 100), which gg_cloud_points takes as empty.
  return {std::max(linked->start, whole.start), std::min(linked->end, whole.end)};
}

GgPeriod gg_period(const PlotWindow& window, const FrameContext& ctx, const Dataset& session) {
  std::optional<GgPeriod> linked;
  if (const auto range = linked_range(window, ctx)) linked = GgPeriod{range->lo, range->hi};
  return gg_period(session, window.settings.gg.gg_follow, linked);
}

// Folds the X sample count and the bits of both curves' full_max into one number; a change of just
// one of them always changes it.
std::uint64_t gg_change_stamp(const PlotCurve& x, const PlotCurve& y, const Dataset& session) {
  const auto length = static_cast<std::uint64_t>(curve_samples(x, session).values.size());
  return length ^ std::bit_cast<std::uint64_t>(x.full_max) ^
         std::bit_cast<std::uint64_t>(y.full_max);
}

// Returns the key with its points still unset, so refresh_gg_points can compare it cheaply and
// compute the points only if needed.
GgPointCache gg_cache_key(const PlotCurve& x, const PlotCurve& y, const Dataset& session,
                          GgPeriod period) {
  GgPointCache key;
  key.x_channel = x.channel;
  key.y_channel = y.channel;
  key.start = period.start;
  key.end = period.end;
  key.change_stamp = gg_change_stamp(x, y, session);
  key.x_version = x.data_version;
  key.y_version = y.data_version;
  return key;
}

// Compares the key fields, not the points. The period's ends are compared by bits, so that even a
// NaN would match itself rather than force a recomputation every time.
bool gg_same_key(const GgPointCache& a, const GgPointCache& b) {
  return a.x_channel == b.x_channel && a.y_channel == b.y_channel &&
         std::bit_cast<std::uint64_t>(a.start) == std::bit_cast<std::uint64_t>(b.start) &&
         std::bit_cast<std::uint64_t>(a.end) == std::bit_cast<std::uint64_t>(b.end) &&
         a.change_stamp == b.change_stamp && a.x_version == b.x_version &&
         a.y_version == b.y_version;
}

// Rounds down, so a period of just under twice kGgCloudSamples is not thinned at all and the cloud
// stays below twice that number.
std::size_t gg_thinning_step(std::size_t count) {
  return std::max<std::size_t>(1, count / kGgCloudSamples);
}

std::vector<GgPointCache::Point> gg_cloud_points(const CurveSamples& x, const CurveSamples& y,
                                                 GgPeriod period) {
  const std::size_t lo = count_below(x.times, period.start);
  // Never below lo: for a reversed period hi − lo would otherwise wrap around to a huge unsigned
  // count.
  const std::size_t hi = std::max(lo, count_not_above(x.times, period.end));
  const std::size_t step = gg_thinning_step(hi - lo);
  const std::size_t limit = std::min({hi, x.values.size(), x.times.size()});
  // Y is interpolated only at the X times kept, which gives the values a resampling of the
  // whole series would give there.
  std::vector<double> at;
  for (std::size_t i = lo; i < limit; i += step) at.push_back(x.times[i]);
  const std::vector<double> vr = resample_linear(y.times, y.values, at);
  std::vector<GgPointCache::Point> points;
  points.reserve(at.size());
  // i repeats the steps that filled `at`, so vr[k] is Y at the time of x.values[i]; both loops
  // must use the same start and step.
  for (std::size_t k = 0, i = lo; k < at.size(); ++k, i += step) {
    const GgPointCache::Point p{static_cast<float>(x.values[i]), static_cast<float>(vr[k])};
    // A value beyond the float range would become infinite and leave the scale unbounded.
    if (std::isfinite(p.x) && std::isfinite(p.y)) points.push_back(p);
  }
  return points;
}

// Returns true only when the cloud was recomputed; with fewer than two curves it leaves the old
// cache in place.
bool refresh_gg_points(PlotWindow& window, const FrameContext& ctx, const Dataset& session) {
  if (window.curves.size() < 2) return false;
  const PlotCurve& cx = window.curves[0];
  const PlotCurve& cy = window.curves[1];
  const GgPeriod period = gg_period(window, ctx, session);
  GgPointCache key = gg_cache_key(cx, cy, session, period);
  if (window.gg_points && gg_same_key(*window.gg_points, key)) return false;
  key.points = gg_cloud_points(curve_samples(cx, session), curve_samples(cy, session), period);
  window.gg_points = std::move(key);
  return true;
}

double nice_ceiling(double v) {
  // Zero, negative, subnormal, infinite and NaN input gives 1, since the logarithm below needs a
  // normal positive number.
  if (!(v > 0.0) || !std::isnormal(v)) return 1.0;
  const double e = std::floor(std::log10(v));
  const double p = std::pow(10.0, e);
  const double f = v / p;
  // Rounds up to 1, 2, 5 or 10 times a power of ten: 37 is 3.7 × 10 and gives 50, 0.3 is 3 × 0.1
  // and gives 0.5.
  const double m = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0;
  return p * m;
}

double gg_scale(double gg_max, std::span<const GgPointCache::Point> points) {
  // An infinite maximum could not be drawn; it falls back on the automatic scale.
  if (gg_max > 0.0 && std::isfinite(gg_max)) return gg_max;
  double largest = 0.0;
  for (const auto& p : points) {
    largest =
        std::max({largest, std::abs(static_cast<double>(p.x)), std::abs(static_cast<double>(p.y))});
  }
  // The small floor keeps the scale above zero for an empty or all-zero cloud, as gg_geometry
  // divides by it. The outer max covers a rounded ceiling that lands just under the largest
  // coordinate.
  return std::max(nice_ceiling(std::max(largest, 0.000001)), largest);
}

std::vector<GgRing> gg_rings(double scale) {
  std::vector<GgRing> rings;
  // A third of the scale rounded up: scale 5 gives step 2 and rings at 2 and 4, scale 1 gives step
  // 0.5 and rings at 0.5 and 1.
  const double step = nice_ceiling(scale / 3.0);
  // The slack keeps the outermost ring when repeated addition overshoots the scale by a rounding
  // error.
  const double top = scale * 1.0001;
  if (!(step <= top)) return rings;
  const int decimals = scale_decimals(step);
  double value = step;
  for (int n = 0; value <= top && n < kGgRingLimit; ++n, value += step) {
    rings.push_back({value, fmt::format("{:.{}f}", value, decimals)});
  }
  return rings;
}

GgGeometry gg_geometry(float left, float top, float width, float height, double scale) {
  GgGeometry g;
  g.centre = {left + 0.5f * width, top + 0.5f * height};
  // A 400 by 300 area gives a radius of 150 − 22 = 128, and a scale of 2 then makes one unit 64
  // long.
  g.radius = std::max(0.5f * std::min(width, height) - 22.0f, 30.0f);
  g.per_unit = static_cast<float>(g.radius / scale);
  return g;
}

std::optional<GgPoint2> gg_tail_point(const CurveSamples& x, const CurveSamples& y, std::size_t i,
                                      const GgGeometry& g) {
  if (i >= x.values.size() || i >= x.times.size()) return std::nullopt;
  const double vx = x.values[i];
  // Takes the nearest Y sample, where the cloud interpolates, so a tail point may lie slightly off
  // the cloud.
  const double vy = value_nearest(y.times, y.values, x.times[i]);
  if (!std::isfinite(vx) || !std::isfinite(vy)) return std::nullopt;
  return g.at(vx, vy);
}

std::vector<GgPoint2> gg_tail_points(const CurveSamples& x, const CurveSamples& y, double cursor,
                                     const GgGeometry& g) {
  const std::size_t lo = count_below(x.times, cursor - kGgTailSeconds);
  // Samples at exactly the cursor and exactly kGgTailSeconds before it are included. Those without
  // a finite pair are dropped, so the result can be shorter than the range.
  const std::size_t hi = std::min(std::max(lo, count_not_above(x.times, cursor)), x.values.size());
  std::vector<GgPoint2> out;
  for (std::size_t i = lo; i < hi; ++i) {
    if (const auto p = gg_tail_point(x, y, i, g)) out.push_back(*p);
  }
  return out;
}

std::string gg_value_line(const Dataset& session, const PlotCurve& curve, double value) {
  return curve_label(session, curve) + " = " +
         (std::isfinite(value) ? three_decimals(value) : std::string("NaN"));
}

}  // namespace vexo
