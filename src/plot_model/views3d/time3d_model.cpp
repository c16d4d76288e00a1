/*
 * Turns a window's visible curves into a stack of time planes and works out where they land on
 * screen. time3d_scene is the centre: it fixes the period, then the limited cursor, then fills one
 * plane and one legend line per slot with the help of the slot, range and line functions. The
 * projection is a separate step from scene coordinates to screen points, and time3d_pick leads
 * back from a pointer position to a time. Only the drag and wheel functions write to the window.
 */
#include "plot_model/views3d/time3d_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/frame_context.h"

namespace vexo {

namespace {

constexpr double kTime3dNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kDegreesPerRadian = 57.29578f;

// The value at a sample index, NaN when the index has no value.
double value_at_index(const CurveSamples& samples, std::optional<std::size_t> index) {
  // The index comes from the time stamps, which may outnumber the values, so it is checked against
  // the values too.
  if (!index || *index >= samples.values.size()) return kTime3dNaN;
  return samples.values[*index];
}

}  // namespace

// [SECTION] Curves and slots

std::vector<std::size_t> time3d_visible_curves(std::span<const PlotCurve> curves) {
  std::vector<std::size_t> out;
  out.reserve(curves.size());
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (!curves[i].hidden) out.push_back(i);
  }
  return out;
}

// With front 3 and n 4, slots 0 to 3 show visible positions 3, 0, 1, 2.
std::size_t time3d_slot_position(std::size_t front, std::size_t k, std::size_t n) {
  // Each term reduced first, so that a huge index cannot wrap the sum.
  return (front % n + k % n) % n;
}

std::size_t time3d_page_down(std::size_t front, std::size_t n) {
  if (n <= 1) return front;
  // Reducing front first brings an index left over from a longer visible list back into range;
  // from 3 of 4 the next is 0.
  return (front % n + 1) % n;
}

std::size_t time3d_page_up(std::size_t front, std::size_t n) {
  if (n <= 1) return front;
  // n is added before 1 is taken away because the arithmetic is unsigned: front 0 of 4 gives 3
  // instead of wrapping.
  return (front % n + n - 1) % n;
}

// [SECTION] Period, cursor and projection

Time3dPeriod time3d_period(const Dataset& session, const std::optional<XRange>& linked) {
  // A linked period with a NaN end fails this comparison and falls through to the session. Each of
  // the three outcomes has t0 < t1, which time3d_scene_x needs for its division and
  // time3d_cursor_time for std::clamp.
  if (linked && linked->lo < linked->hi) return {linked->lo, linked->hi};
  if (!session.time.empty() && session.time.back() > session.time.front())
    return {session.time.front(), session.time.back()};
  return {};
}

double time3d_cursor_time(const Time3dPeriod& period, double cursor) {
  // std::clamp would hand a NaN straight back, and the cursor's scene x would then be NaN as well.
  if (std::isnan(cursor)) return period.t0;
  return std::clamp(cursor, period.t0, period.t1);
}

float time3d_scene_x(const Time3dPeriod& period, double t) {
  // For a period of 10 to 20, t = 12.5 gives 1.2 × 0.25 − 0.6 = −0.3. Times outside the period are
  // not clamped and land beyond the plane's edges.
  return static_cast<float>(2.0 * kTime3dHalfWidth * (t - period.t0) / (period.t1 - period.t0) -
                            kTime3dHalfWidth);
}

float time3d_depth(std::size_t k, std::size_t n) {
  // A single plane would otherwise divide zero by zero. Three planes lie at −0.45, 0 and 0.45.
  if (n <= 1) return 0.0f;
  return 2.0f * kTime3dHalfDepth * static_cast<float>(k) / static_cast<float>(n - 1) -
         kTime3dHalfDepth;
}

Time3dProjection time3d_projection(float yaw, float pitch, float zoom, Vec2f min, Vec2f max) {
  Time3dProjection p;
  p.cos_yaw = std::cos(yaw);
  p.sin_yaw = std::sin(yaw);
  p.cos_pitch = std::cos(pitch);
  p.sin_pitch = std::sin(pitch);
  p.centre_x = 0.5f * (min.x + max.x);
  p.centre_y = 0.5f * (min.y + max.y);
  // The shorter side sets the scale, so the scene keeps its proportions in a wide or tall view. At
  // 800 × 600 and zoom 1 a scene unit is 312 points, which puts a plane's edge about 187 points
  // from its middle.
  p.scale = 0.52f * std::min(max.x - min.x, max.y - min.y) * zoom;
  return p;
}

Vec2f time3d_project(const Time3dProjection& p, float x, float y, float z) {
  // Yaw turns x and y about the vertical axis into u, across the screen, and w, in depth. Depth
  // reaches the screen only through sin_pitch, so at pitch 0 it has no effect on height, and a
  // positive pitch at yaw 0 raises the back planes above the front one.
  const float u = x * p.cos_yaw + y * p.sin_yaw;
  const float w = y * p.cos_yaw - x * p.sin_yaw;
  const float up = w * p.sin_pitch + z * p.cos_pitch;
  return {p.centre_x + p.scale * u, p.centre_y - p.scale * up};
}

// [SECTION] Planes

CurveColor time3d_with_alpha(CurveColor colour, std::uint8_t alpha) {
  const auto mul = [alpha](std::uint8_t v) {
    // Adding 127 before the division rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
    // The product is formed in unsigned because it does not fit eight bits.
    return static_cast<std::uint8_t>((static_cast<unsigned>(v) * alpha + 127u) / 255u);
  };
  return {mul(colour.r), mul(colour.g), mul(colour.b), alpha};
}

std::pair<double, double> time3d_value_range(const PlotCurve& curve, const Dataset& session) {
  return curve_value_range(curve);
}

float time3d_scene_z(std::pair<double, double> range, double v) {
  // range.second must be greater than range.first. A value outside the range is drawn on the
  // plane's edge; on 0 to 10, 7.5 gives 0.76 × 0.75 − 0.38 = 0.19.
  const double f = std::clamp((v - range.first) / (range.second - range.first), 0.0, 1.0);
  return static_cast<float>(2.0 * kTime3dHalfHeight * f - kTime3dHalfHeight);
}

std::vector<Time3dLinePoint> time3d_line_points(const CurveSamples& samples, double shift,
                                                const Time3dPeriod& period,
                                                std::pair<double, double> range) {
  std::vector<Time3dLinePoint> out;
  const auto times = samples.times;
  // The shift is taken off the period rather than added to every stamp, so the bisection runs on
  // the stored times. With stamps 0 to 4, shift 0.5 and period 1 to 3, the bounds 0.5 and 2.5
  // select stamps 1 and 2, drawn at 1.5 and 2.5. A stamp exactly on either bound is included.
  const auto i0 = static_cast<std::size_t>(
      std::lower_bound(times.begin(), times.end(), period.t0 - shift) - times.begin());
  const auto i1 = static_cast<std::size_t>(
      std::upper_bound(times.begin(), times.end(), period.t1 - shift) - times.begin());
  // Keeps the unsigned subtraction from wrapping if the end index were below the start.
  const std::size_t count = std::max(i1, i0) - i0;
  if (count <= 1) return out;
  // The division rounds down, so 1399 samples are still visited one by one, while 1400 are visited
  // with stride 2, giving 700 steps. The point count therefore stays below twice
  // kTime3dPointsPerCurve.
  const std::size_t stride = std::max<std::size_t>(1, count / kTime3dPointsPerCurve);
  const std::size_t steps = (count + stride - 1) / stride;
  // A series with fewer values than stamps ends the walk early instead of being read past its end.
  const std::size_t end = std::min(samples.values.size(), times.size());
  out.reserve(steps);
  for (std::size_t s = 0, i = i0; s < steps && i < end; ++s, i += stride) {
    const double v = samples.values[i];
    if (!std::isfinite(v)) continue;
    const double t = times[i] + shift;
    out.push_back({time3d_scene_x(period, t), time3d_scene_z(range, v), t});
  }
  return out;
}

std::optional<std::size_t> time3d_nearest_index(std::span<const double> times, double u) {
  if (times.empty()) return std::nullopt;
  const auto p =
      static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), u) - times.begin());
  // p is the first stamp not below u, so the nearest is p or its left neighbour; the two ends have
  // just one candidate. For stamps 0, 1, 2 and u = 1.5, p is 2 and the tie goes to index 1.
  if (p == 0) return 0;
  if (p == times.size()) return times.size() - 1;
  return std::abs(u - times[p - 1]) <= std::abs(u - times[p]) ? p - 1 : p;
}

double time3d_value_near(const CurveSamples& samples, double u) {
  return value_at_index(samples, time3d_nearest_index(samples.times, u));
}

int time3d_label_decimals(double span) {
  return scale_decimals(span / 100.0);
}

// At two decimals −0.004 becomes "0.00", while −0.006 keeps its sign as "-0.01" because a digit
// other than zero remains.
std::string time3d_fixed(double v, int decimals) {
  std::string out = fmt::format("{:.{}f}", v, decimals);
  // A value that rounds to zero from below would read "-0.00".
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

Time3dFrontTexts time3d_front_texts(std::pair<double, double> range, const Time3dPeriod& period) {
  const int value_decimals = time3d_label_decimals(range.second - range.first);
  const int time_decimals = time3d_label_decimals(period.t1 - period.t0);
  return {time3d_fixed(range.second, value_decimals), time3d_fixed(range.first, value_decimals),
          time3d_fixed(period.t0, time_decimals) + " s",
          time3d_fixed(period.t1, time_decimals) + " s"};
}

// [SECTION] Legend

std::string time3d_legend_text(std::string_view label, double v,
                               std::optional<double> reference_value, bool marked) {
  std::string text = marked ? "▶ " : "";
  text += label;
  text += " = ";
  text += std::isfinite(v) ? time3d_fixed(v, 3) : std::string("NaN");
  text = localize_numbers(std::move(text));
  if (std::isfinite(v) && reference_value && std::isfinite(*reference_value)) {
    // Localized on its own: after the letter Δ a minus would not read as a number's sign.
    std::string diff = time3d_fixed(v - *reference_value, 3);
    // The sign is read before diff is moved from. time3d_fixed has already dropped the minus of a
    // difference that rounds to zero, so such a difference shows as "Δ+0.000", never with a minus.
    text += diff.front() == '-' ? "  Δ" : "  Δ+";
    text += localize_numbers(std::move(diff));
  }
  return text;
}

// [SECTION] The frame

Time3dScene time3d_scene(const PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                         double cursor) {
  Time3dScene scene;
  scene.period = time3d_period(session, linked_range(window, ctx));
  scene.cursor = time3d_cursor_time(scene.period, cursor);
  scene.cursor_x = time3d_scene_x(scene.period, scene.cursor);
  const std::vector<std::size_t> visible = time3d_visible_curves(window.curves);
  const std::size_t n = visible.size();
  scene.planes.reserve(n);
  scene.legend.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Two lookups: the slot gives a place in the visible list, and that gives the position in
    // window.curves which the plane stores. With no visible curve the loop does not run, so n is
    // never 0 here.
    const std::size_t position = visible[time3d_slot_position(window.fx3d_front, k, n)];
    const PlotCurve& curve = window.curves[position];
    const CurveSamples samples = curve_samples(curve, session);
    Time3dPlane plane;
    plane.curve = position;
    plane.depth = time3d_depth(k, n);
    plane.range = time3d_value_range(curve, session);
    plane.points = time3d_line_points(samples, curve.shift_x, scene.period, plane.range);
    // The cursor is in shifted time, so the shift comes off before the curve's own stamps are
    // searched. The search covers all of the curve's samples, not just those in the period.
    plane.cursor_value = time3d_value_near(samples, scene.cursor - curve.shift_x);
    if (std::isfinite(plane.cursor_value))
      plane.dot_z = time3d_scene_z(plane.range, plane.cursor_value);
    plane.label = curve_label(session, curve);
    std::optional<double> reference_value;
    if (window.ref_time)
      reference_value = time3d_value_near(samples, *window.ref_time - curve.shift_x);
    scene.legend.push_back(
        {time3d_legend_text(plane.label, plane.cursor_value, reference_value, k == 0 && n > 1),
         curve.color});
    scene.planes.push_back(std::move(plane));
  }
  return scene;
}

// [SECTION] Click and information line

std::optional<double> time3d_pick(std::span<const Time3dPick> picks, Vec2f pointer) {
  std::optional<std::size_t> best;
  float best_d2 = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const float dx = picks[i].at.x - pointer.x;
    const float dy = picks[i].at.y - pointer.y;
    const float d2 = dx * dx + dy * dy;
    // The strict comparison keeps the earlier of two equally near points and passes over a NaN
    // distance.
    if (d2 < best_d2) {
      best_d2 = d2;
      best = i;
    }
  }
  // A point at exactly the radius is refused; one 30 across and 25 down is taken, since 1525 <
  // 1600. With no picks, best is still empty.
  if (!best || !(best_d2 < kTime3dPickRadius * kTime3dPickRadius)) return std::nullopt;
  return picks[*best].time;
}

std::string time3d_info_text(float yaw, float pitch, float zoom) {
  // fmod keeps the sign of a negative yaw, so a turn is added below: −90° reads 270°. Adding 0.0f
  // turns −0 into 0.
  float yaw_deg = std::fmod(yaw * kDegreesPerRadian, 360.0f) + 0.0f;
  if (yaw_deg < 0.0f) yaw_deg += 360.0f;
  // + 0.0f: a tilt just below zero reads 0, not -0.
  const float pitch_deg = std::round(pitch * kDegreesPerRadian) + 0.0f;
  return fmt::format("θ {:>4.0f}°   φ {:>3.0f}°   ×{}   {}", yaw_deg, pitch_deg,
                     time3d_fixed(zoom, 2),
                     translate("glisser : pivoter · molette : zoom · PgUp/PgDn : premier plan",
                               "drag: rotate · wheel: zoom · PgUp/PgDn: front curve"));
}

void time3d_drag(PlotWindow& window, float dx, float dy) {
  window.settings.time3d.fx3d_yaw += 0.01f * dx;
  // A drag of 100 points turns by one radian. The pitch limit of 1.5 stops just short of a quarter
  // turn, about 1.571.
  window.settings.time3d.fx3d_pitch =
      std::clamp(window.settings.time3d.fx3d_pitch + 0.01f * dy, -1.5f, 1.5f);
}

void time3d_wheel(PlotWindow& window, float dy) {
  if (dy == 0.0f) return;
  // The exponential makes equal scrolls multiply the zoom equally, so scrolling 120 up (× 1.27)
  // and 120 down returns to the start unless a limit was reached.
  window.settings.time3d.fx3d_zoom =
      std::clamp(window.settings.time3d.fx3d_zoom * std::exp(0.002f * dy), 0.3f, 6.0f);
}

}  // namespace vexo
