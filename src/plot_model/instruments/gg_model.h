#pragma once
// The G-G diagram's model: its cloud of points, the scale and rings, the tail before the
// cursor. The view draws what these give.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_curve.h"
#include "plot_model/instruments/instrument_model.h"

namespace vexo {

struct FrameContext;

struct PlotWindow;

// The resampled points of the cloud and what they were computed for. The data versions of
// both curves are part of the key, so a filter or calibration change rebuilds the cloud.
struct GgPointCache {
  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };
  std::vector<Point> points;
  std::uint64_t x_channel = 0;
  std::uint64_t y_channel = 0;
  double start = 0.0;  // compared bit for bit
  double end = 0.0;
  std::uint64_t change_stamp = 0;
  std::uint64_t x_version = 0;
  std::uint64_t y_version = 0;
};

// Samples of a period above which the cloud is thinned: it keeps fewer than twice as many.
inline constexpr std::size_t kGgCloudSamples = 20000;
// Seconds of the tail drawn before the cursor.
inline constexpr double kGgTailSeconds = 1.5;

// A span of session time, seconds.
struct GgPeriod {
  double start = 0.0;
  double end = 1.0;
};

// From the first to the last time of the session; (0, 1) without times or when the last is
// not after the first. The bars' marks start from it too.
GgPeriod session_period(const Dataset& session);

// The session's span, or, when following a linked period that is not empty, that period
// clipped to the session.
GgPeriod gg_period(const Dataset& session, bool follow, std::optional<GgPeriod> linked);
GgPeriod gg_period(const PlotWindow& window, const FrameContext& ctx, const Dataset& session);

// Length of the X values xor the bit patterns of both curves' finite maxima: it changes when
// the data of either curve is refreshed.
std::uint64_t gg_change_stamp(const PlotCurve& x, const PlotCurve& y, const Dataset& session);

// The key the cloud of these curves over this period would carry (points left empty).
GgPointCache gg_cache_key(const PlotCurve& x, const PlotCurve& y, const Dataset& session,
                          GgPeriod period);
bool gg_same_key(const GgPointCache& a, const GgPointCache& b);

// Every step-th X sample of the period paired with Y interpolated at its time, the pairs
// with a missing value left out. Shifts are ignored: the cloud pairs the recorded samples.
std::vector<GgPointCache::Point> gg_cloud_points(const CurveSamples& x, const CurveSamples& y,
                                                 GgPeriod period);
// One in max(1, ⌊count / 20000⌋) samples.
std::size_t gg_thinning_step(std::size_t count);

// The window's cache, rebuilt when its key no longer matches its curves and period; the
// window needs two curves. True when it was rebuilt.
bool refresh_gg_points(PlotWindow& window, const FrameContext& ctx, const Dataset& session);

// 1, 2 or 5 times a power of ten, the smallest not below v; 1 for v not positive, finite
// and normal.
double nice_ceiling(double v);
// The outer value of the scale: `gg_max` when above 0, else the cloud's largest coordinate
// rounded up by `nice_ceiling`.
double gg_scale(double gg_max, std::span<const GgPointCache::Point> points);

struct GgRing {
  double value = 0.0;
  std::string label;
};
// The rings of a scale: every multiple of nice_ceiling(scale / 3) up to the scale, labelled
// with the decimals of that step.
std::vector<GgRing> gg_rings(double scale);

struct GgPoint2 {
  float x = 0.0f;
  float y = 0.0f;
};

// Where a scale of `scale` units is drawn in a rectangle: the centre, the outer radius in
// points (never below 30) and the points per unit.
struct GgGeometry {
  GgPoint2 centre;
  float radius = 30.0f;
  float per_unit = 1.0f;
  GgPoint2 at(double x, double y) const {
    return {centre.x + per_unit * static_cast<float>(x),
            centre.y - per_unit * static_cast<float>(y)};
  }
};
GgGeometry gg_geometry(float left, float top, float width, float height, double scale);

// The tail's point for X sample i: the X value and the Y value at the Y sample nearest its
// time; none when either is missing.
std::optional<GgPoint2> gg_tail_point(const CurveSamples& x, const CurveSamples& y, std::size_t i,
                                      const GgGeometry& g);
// The tail's points over the last 1.5 s up to the cursor, on the X samples, shifts ignored.
std::vector<GgPoint2> gg_tail_points(const CurveSamples& x, const CurveSamples& y, double cursor,
                                     const GgGeometry& g);

// "<label> = <value with three decimals>", "NaN" for any value that is not finite.
std::string gg_value_line(const Dataset& session, const PlotCurve& curve, double value);

}  // namespace vexo
