/*
 * Draws one signal against another, and optionally a third, as a cloud of points in a unit cube
 * that can be turned. xyz_axes gathers the samples and a key describing them; refresh_xyz_cache
 * compares that key with the cached one and calls build_xyz_cache when they differ. The build
 * thins the samples, drops unusable points and scales the rest to ±0.5, storing points and times
 * in the same order, so an index from picking or from the ring refers to both. Rotation and zoom
 * are not in the key: they only change the projection applied to the cached points.
 */
#include "plot_model/views3d/xyz_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/resample.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/instruments/instrument_model.h"
#include "plot_model/time/time_readout.h"

namespace vexo {
namespace {

constexpr double kXyzDegrees = 57.29578;
constexpr double kXyzRotateRate = 0.01;  // radians per point dragged
constexpr double kXyzWheelRate = 0.002;  // per point scrolled

// A curve's time base and displayed values; a curve whose channel is gone has no values and
// the session's time base.
XyzAxisSamples xyz_axis_samples(const PlotCurve& curve, const Dataset& session) {
  if (curve.channel >= session.channels.size()) return {session.time, {}};
  const Channel& ch = session.channels[curve.channel];
  // The values are viewed, not copied, so the session and the curve's display_values must outlive
  // the result.
  return {effective_time(session, ch), curve.display_values
                                           ? std::span<const double>(curve.display_values->values)
                                           : std::span<const double>(ch.values)};
}

// Samples and key are filled together, so the key describes the very series the build will read. z
// stays empty with fewer than two curves in the window.
struct XyzAxes {
  XyzAxisSamples x, y;
  std::optional<XyzAxisSamples> z;
  XyzKey key;
};

std::optional<XyzAxes> xyz_axes(const PlotWindow& w, const FrameContext& ctx,
                                const Dataset& session) {
  // X comes from the front of its own list, Y and Z from the first two entries of the window's
  // curves. Without an X or a Y there is nothing to plot.
  if (w.xy_x_curves.empty() || w.curves.empty()) return std::nullopt;
  const PlotCurve& xc = w.xy_x_curves.front();
  const PlotCurve& yc = w.curves.front();
  XyzAxes a;
  a.x = xyz_axis_samples(xc, session);
  a.y = xyz_axis_samples(yc, session);
  XyzKey& k = a.key;
  k.x_channel = xc.channel;
  k.y_channel = yc.channel;
  k.x_length = a.x.times.size();
  k.x_version = xc.data_version;
  k.y_version = yc.data_version;
  // Addresses go into the key beside the versions, so a series that now lives elsewhere causes a
  // rebuild even if its version number is unchanged.
  k.x_times = SeriesAddress::of(a.x.times);
  k.x_values = SeriesAddress::of(a.x.values);
  k.y_times = SeriesAddress::of(a.y.times);
  k.y_values = SeriesAddress::of(a.y.values);
  if (w.curves.size() >= 2) {
    const PlotCurve& zc = w.curves[1];
    a.z = xyz_axis_samples(zc, session);
    k.z_channel = zc.channel;
    k.z_version = zc.data_version;
    k.z_times = SeriesAddress::of(a.z->times);
    k.z_values = SeriesAddress::of(a.z->values);
  }
  const std::optional<XRange> range = linked_range(w, ctx);
  // The period enters the key only while following is on. With it off, a change of the linked
  // range leaves the key alone and the cache is kept.
  if (w.settings.xyz.xyz_follow && range) {
    k.period_start = range->lo;
    k.period_end = range->hi;
  }
  return a;
}

bool xyz_same_base(std::span<const double> a, std::span<const double> b) {
  // Compares address and length, not contents, so the cost does not grow with the recording. Two
  // equal time bases stored separately count as different and take the interpolated path.
  return a.data() == b.data() && a.size() == b.size();
}

// An axis read at the X samples the build visits: the axis's own values at those indices when
// it shares the X time base, else its values interpolated at those X time stamps. Either way
// the value of visit k is at(k), NaN when there is none.
class XyzAxisReader {
 public:
  // visited_times must hold the stamps in visit order, because resampled_ is later read by visit
  // number.
  XyzAxisReader(const XyzAxisSamples& axis, std::span<const double> x_times,
                std::span<const double> visited_times)
      : axis_(axis), same_(xyz_same_base(axis.times, x_times)) {
    if (!same_) resample_linear_into(axis.times, axis.values, visited_times, resampled_);
  }
  // k is the visit number and i the sample index, start + k × stride. With start 100 and stride 3,
  // visit 2 reads values[106] on a shared base but resampled_[2] otherwise, which is why both are
  // passed.
  bool present(std::size_t k, std::size_t i) const {
    return same_ ? i < axis_.values.size() : k < resampled_.size();
  }
  // Does no bounds check of its own: call it only after present has returned true for the same k
  // and i.
  double at(std::size_t k, std::size_t i) const { return same_ ? axis_.values[i] : resampled_[k]; }

 private:
  XyzAxisSamples axis_;
  bool same_ = false;
  // Left empty when the axis shares the X time base.
  std::vector<double> resampled_;
};

// Starts inverted, so the first value added sets both ends. If none is added the ends stay
// infinite, which xyz_axis_range turns into 0 to 1.
struct XyzExtent {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

float xyz_normalised(double v, std::pair<double, double> range) {
  // The lower limit on the span prevents a division by zero. On a range of 10 to 30, the value 15
  // gives 0.25 − 0.5 = −0.25.
  const double span = std::max(range.second - range.first, std::numeric_limits<double>::epsilon());
  return static_cast<float>((v - range.first) / span - 0.5);
}

}  // namespace

std::optional<XyzKey> xyz_key(const PlotWindow& w, const FrameContext& ctx,
                              const Dataset& session) {
  // Goes through the same gathering as refresh_xyz_cache, so the two cannot disagree about the
  // key.
  auto axes = xyz_axes(w, ctx, session);
  if (!axes) return std::nullopt;
  return axes->key;
}

std::pair<double, double> xyz_axis_range(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {0.0, 1.0};
  // A single value has no extent to scale by, so it is widened. This is also the path of an absent
  // Z, where every point has z = 0.
  if (lo == hi) return padded_single_value(lo);
  return {lo, hi};
}

XyzCache build_xyz_cache(const XyzAxisSamples& x, const XyzAxisSamples& y,
                         const std::optional<XyzAxisSamples>& z, const XyzKey& key) {
  XyzCache c;
  c.key = key;
  c.has_z = z.has_value();
  const std::span<const double> xt = x.times;

  std::size_t start = 0, count = xt.size();
  // Without two finite period ends the whole X time base is used. Otherwise the bisection keeps
  // stamps from period_start to period_end, both included.
  if (std::isfinite(key.period_start) && std::isfinite(key.period_end)) {
    start = static_cast<std::size_t>(std::lower_bound(xt.begin(), xt.end(), key.period_start) -
                                     xt.begin());
    const auto end = static_cast<std::size_t>(
        std::upper_bound(xt.begin(), xt.end(), key.period_end) - xt.begin());
    // A period whose end lies before its start gives an empty selection rather than a wrapped
    // unsigned count.
    count = std::max(end, start) - start;
  }
  const std::size_t stride = std::max<std::size_t>(1, count / kXyzStrideUnit);
  // Rounded up so the tail is not lost: 10 samples at stride 3 take 4 steps, at offsets 0, 3, 6
  // and 9. The last offset stays below count, so reading xt at the visited indices stays in
  // bounds.
  const std::size_t steps = (count + stride - 1) / stride;

  // Only the visited stamps are interpolated at: a 10^7-sample axis costs its one walk, not a
  // list of 10^7 values the build would mostly skip.
  std::vector<double> visited(steps);
  for (std::size_t k = 0; k < steps; ++k) visited[k] = xt[start + k * stride];
  const XyzAxisReader ys(y, xt, visited);
  const std::optional<XyzAxisReader> zs =
      z ? std::optional<XyzAxisReader>(std::in_place, *z, xt, visited) : std::nullopt;

  // Points wait here unscaled, because the ranges that scale them are known only once the last one
  // has been read.
  std::vector<std::array<double, 3>> kept;
  kept.reserve(steps);
  c.times.reserve(steps);
  XyzExtent ex, ey, ez;
  for (std::size_t k = 0; k < steps; ++k) {
    const std::size_t i = start + k * stride;
    // X is read by sample index and may have fewer values than stamps; the presence of Y is tested
    // before at is called below.
    if (i >= x.values.size() || !ys.present(k, i)) continue;
    const double vx = x.values[i];
    const double vy = ys.at(k, i);
    // A Z that is absent at this visit counts as 0 and the point is kept, whereas a Z that is
    // present but not finite drops the point on the next line.
    const double vz = zs && zs->present(k, i) ? zs->at(k, i) : 0.0;
    if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(vz)) continue;
    kept.push_back({vx, vy, vz});
    // Pushed together with the kept point, after all the skips, so times[j] belongs to points[j].
    c.times.push_back(xt[i]);
    ex.add(vx);
    ey.add(vy);
    ez.add(vz);
  }
  c.x_range = xyz_axis_range(ex.lo, ex.hi);
  c.y_range = xyz_axis_range(ey.lo, ey.hi);
  c.z_range = xyz_axis_range(ez.lo, ez.hi);
  c.points.reserve(kept.size());
  for (const auto& [vx, vy, vz] : kept) {
    c.points.push_back({xyz_normalised(vx, c.x_range), xyz_normalised(vy, c.y_range),
                        xyz_normalised(vz, c.z_range)});
  }
  return c;
}

bool refresh_xyz_cache(PlotWindow& w, const FrameContext& ctx, const Dataset& session) {
  std::optional<XyzCache>& cache = w.view_caches.xyz;
  const auto axes = xyz_axes(w, ctx, session);
  if (!axes) {
    // True means the cache changed, and dropping an existing one counts as a change; when there
    // was none to drop the result is false.
    const bool had = cache.has_value();
    cache.reset();
    return had;
  }
  if (cache && cache->key == axes->key) return false;
  cache = build_xyz_cache(axes->x, axes->y, axes->z, axes->key);
  return true;
}

XyzProjection xyz_projection(float yaw, float pitch, float zoom, bool perspective, float left,
                             float top, float width, float height) {
  XyzProjection p;
  p.cos_yaw = std::cos(yaw);
  p.sin_yaw = std::sin(yaw);
  p.cos_pitch = std::cos(pitch);
  p.sin_pitch = std::sin(pitch);
  p.centre = {left + 0.5f * width, top + 0.5f * height};
  // The points span at most one unit per axis, so in a 400 × 300 view at zoom 1 an unrotated cube
  // is 156 points wide.
  p.scale = 0.52f * std::min(width, height) * zoom;
  p.perspective = perspective;
  return p;
}

XyzScreen xyz_project(const XyzProjection& p, XyzPoint q) {
  // Yaw is applied first, turning x and y about the vertical, and pitch then tilts the result. The
  // height is subtracted at the end because screen y grows downwards.
  const float u = q.x * p.cos_yaw + q.y * p.sin_yaw;
  const float w = q.y * p.cos_yaw - q.x * p.sin_yaw;
  const float up = q.z * p.cos_pitch + w * p.sin_pitch;
  float k = 1.0f;
  if (p.perspective) {
    const float depth = q.z * p.sin_pitch - w * p.cos_pitch;
    k = std::clamp(2.6f / (depth + 2.6f), 0.3f, 3.0f);
  }
  return {p.centre.x + p.scale * k * u, p.centre.y - p.scale * k * up};
}

void xyz_project_all(const XyzProjection& p, std::span<const XyzPoint> points,
                     std::vector<XyzScreen>& out) {
  // Resizing the caller's vector lets its storage be reused from frame to frame. out[i] is the
  // projection of points[i], so an index found on screen is valid for the cache as well.
  out.resize(points.size());
  std::transform(points.begin(), points.end(), out.begin(),
                 [&](XyzPoint q) { return xyz_project(p, q); });
}

void xyz_rotate(float& yaw, float& pitch, float drag_x, float drag_y) {
  yaw += static_cast<float>(kXyzRotateRate) * drag_x;
  // Only the pitch is limited; yaw may grow past a full turn, and xyz_info_text reduces it for
  // display.
  pitch = std::clamp(pitch + static_cast<float>(kXyzRotateRate) * drag_y, -kXyzPitchLimit,
                     kXyzPitchLimit);
}

void xyz_wheel_zoom(float& zoom, float wheel_dy) {
  // A zero delta leaves the zoom exactly as it is, without even applying the limits.
  if (wheel_dy == 0.0f) return;
  zoom = std::clamp(zoom * static_cast<float>(std::exp(kXyzWheelRate * wheel_dy)), kXyzMinZoom,
                    kXyzMaxZoom);
}

void xyz_clamp_view(float& yaw, float& pitch, float& zoom) {
  // Finiteness is tested before clamping because std::clamp passes a NaN through. An infinite
  // pitch or zoom also takes its default rather than the nearer limit.
  if (!std::isfinite(yaw)) yaw = kXyzDefaultYaw;
  pitch =
      std::isfinite(pitch) ? std::clamp(pitch, -kXyzPitchLimit, kXyzPitchLimit) : kXyzDefaultPitch;
  zoom = std::isfinite(zoom) ? std::clamp(zoom, kXyzMinZoom, kXyzMaxZoom) : kXyzDefaultZoom;
}

std::optional<std::size_t> xyz_ring_index(std::span<const double> times, double cursor) {
  // The times are empty when the build kept no point, and then there is no ring to place.
  if (times.empty()) return std::nullopt;
  return nearest_sample(times, cursor);
}

std::optional<std::size_t> xyz_pick(std::span<const XyzScreen> points, XyzScreen pointer) {
  std::optional<std::size_t> best;
  // Starting from the squared radius makes it the limit as well: a point must lie strictly inside
  // it to be taken. Later points must be strictly nearer, so ties go to the earlier one.
  float best_d2 = kXyzPickRadius * kXyzPickRadius;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float dx = points[i].x - pointer.x;
    const float dy = points[i].y - pointer.y;
    const float d2 = dx * dx + dy * dy;
    if (d2 < best_d2) {
      best_d2 = d2;
      best = i;
    }
  }
  return best;
}

int xyz_range_decimals(std::pair<double, double> range) {
  return scale_decimals((range.second - range.first) / 100.0);
}

std::string xyz_range_text(double v, int decimals) {
  return fmt::format("{:.{}f}", v, decimals);
}

std::string xyz_info_text(float yaw, float pitch, float zoom, std::size_t points,
                          bool perspective) {
  // fmod keeps the sign of its first argument, so a negative yaw gets a full turn added: −450°
  // reduces to −90° and reads 270°.
  double yaw_deg = std::fmod(static_cast<double>(yaw) * kXyzDegrees, 360.0);
  if (yaw_deg < 0.0) yaw_deg += 360.0;
  // A pitch a hair below level reads 0, not −0.
  double pitch_deg = std::round(static_cast<double>(pitch) * kXyzDegrees);
  // −0.0 compares equal to 0.0, so this assignment removes the sign.
  if (pitch_deg == 0.0) pitch_deg = 0.0;
  std::string text =
      fmt::format("θ {:4.0f}°   φ {:3.0f}°   ×{:.2f}   {} pts", yaw_deg, pitch_deg, zoom, points);
  if (perspective) text += "   persp.";
  return text;
}

std::string xyz_axis_text(char axis, const Dataset& session, std::size_t channel) {
  return fmt::format("{} — {}", axis, channel_label(session, channel));
}

}  // namespace vexo
