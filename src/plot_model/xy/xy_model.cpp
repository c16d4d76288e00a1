/*
 * Turns an X/Y window's curves and view state into the numbers its drawing needs, and applies view
 * commands back to the window. A frame starts with xy_prepare_curves, which settles the X curve
 * and the Y list that the samples, bands and shown curves are then read from. The tick functions
 * work on plain ranges and touch no window. Key and box commands never move the plot directly:
 * they record the current bounds in the histories and leave a target in pending_view.
 */
#include "plot_model/xy/xy_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "plot_model/common/view_history.h"

namespace vexo {

namespace {

const Channel* xy_channel(const Dataset& session, std::size_t index) {
  return index < session.channels.size() ? &session.channels[index] : nullptr;
}

// std::clamp would pass a NaN through: a damaged layout value takes the default of a new
// curve (the whole height) instead, so the band stays inside the plot.
double clamp_fraction(double v, double lo, double hi, double if_nan) {
  return std::isnan(v) ? if_nan : std::clamp(v, lo, hi);
}

// Layout fractions run from the top down while bands run from the bottom up, hence the subtraction
// from 1: top 0.2 and bottom 0.5 give the band 0.5 to 0.8. Capping top at 0.98 leaves room for a
// height of at least 0.02, so the bounds of the second clamp stay ordered.
XyBand manual_band(const PlotCurve& curve) {
  const double top = clamp_fraction(curve.man_top, 0.0, 0.98, 0.0);
  const double bottom = clamp_fraction(curve.man_bottom, top + 0.02, 1.0, 1.0);
  return {1.0 - bottom, 1.0 - top};
}

// Scales both axes about their centres: 0 to 10 with factor 0.6 becomes 2 to 8.
PlotBounds scaled_bounds(const PlotBounds& b, double factor) {
  const auto scale = [factor](double lo, double hi, double& out_lo, double& out_hi) {
    const double c = 0.5 * (lo + hi);
    out_lo = c - factor * (c - lo);
    out_hi = c + factor * (hi - c);
  };
  PlotBounds out;
  scale(b.x_lo, b.x_hi, out.x_lo, out.x_hi);
  scale(b.y_lo, b.y_hi, out.y_lo, out.y_hi);
  return out;
}

}  // namespace

bool xy_prepare_curves(PlotWindow& window) {
  if (window.xy_x_curves.empty()) {
    if (window.curves.size() < 2) return false;
    window.xy_x_curves.push_back(std::move(window.curves.front()));
    // The moved-from curve must leave the Y list, otherwise it would be paired with its own former
    // values.
    window.curves.erase(window.curves.begin());
  }
  if (window.curves.empty()) return false;
  window.xy_x_curves.resize(1);
  for (PlotCurve& c : window.curves) c.x_axis = 0;
  // Checked after the possible move above, which shortens the list the index refers to.
  if (window.single_curve && *window.single_curve >= window.curves.size()) {
    window.single_curve.reset();
  }
  return true;
}

std::span<const double> xy_samples(const PlotCurve& curve, const Dataset& session) {
  const Channel* ch = xy_channel(session, curve.channel);
  // Values left over from a session the channel no longer belongs to are not shown.
  if (!ch) return {};
  if (curve.display_values) return curve.display_values->values;
  return ch->values;
}

std::span<const double> xy_time_base(const PlotCurve& x_curve, const Dataset& session) {
  const Channel* ch = xy_channel(session, x_curve.channel);
  if (!ch) return {};
  return effective_time(session, *ch);
}

std::optional<std::size_t> xy_cursor_index(std::span<const double> times, double cursor) {
  if (times.empty()) return std::nullopt;
  // With times 0, 1, 2 and cursor 1.5, p is 2; both neighbours are 0.5 away, so index 1 wins. The
  // times must be ascending for the binary search.
  const std::size_t p = static_cast<std::size_t>(
      std::lower_bound(times.begin(), times.end(), cursor) - times.begin());
  if (p == 0) return 0;
  if (p == times.size()) return times.size() - 1;
  return cursor - times[p - 1] <= times[p] - cursor ? p - 1 : p;
}

void xy_bands(const PlotWindow& window, std::vector<XyBand>& out) {
  const std::size_t n = window.curves.size();
  out.assign(n, XyBand{});
  const double nd = static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::visit(
        [&](const auto& layout) {
          using L = std::decay_t<decltype(layout)>;
          if constexpr (std::is_same_v<L, YLayoutLanes>) {
            // The first curve takes the top lane. With two curves, curve 0 gets 0.53 to 0.98 and
            // curve 1 gets 0.03 to 0.48, which leaves a gap between lanes. Layouts other than
            // lanes and manual keep the default band assigned above.
            const double lane = nd - 1.0 - static_cast<double>(i);
            out[i] = {(lane + 0.06) / nd, (lane + 0.96) / nd};
          } else if constexpr (std::is_same_v<L, YLayoutManual>) {
            out[i] = manual_band(window.curves[i]);
          }
        },
        window.y_layout);
  }
  // A curve shown alone gets the default band, whatever its layout says.
  if (window.single_curve && *window.single_curve < n) out[*window.single_curve] = XyBand{};
}

void xy_shown_curves(const PlotWindow& window, std::vector<std::size_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < window.curves.size(); ++i) {
    if (window.curves[i].hidden) continue;
    if (window.single_curve && *window.single_curve != i) continue;
    out.push_back(i);
  }
}

// Splits r into a power of ten and a factor from 1 up to 10, then rounds the factor: 30 is 3 × 10
// and gives 20, 0.8 is 8 × 0.1 and gives 1. Zero or a negative r ends in the NaN return, which
// callers must test.
double xy_nice_step(double r) {
  const double e = std::pow(10.0, std::floor(std::log10(r)));
  const double f = r / e;
  double step = 10.0 * e;
  if (f < 1.5) {
    step = e;
  } else if (f < 3.5) {
    step = 2.0 * e;
  } else if (f < 7.5) {
    step = 5.0 * e;
  }
  if (!(std::isfinite(step) && step > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return step;
}

int xy_tick_decimals(double step) {
  // Written as negated comparisons so that a NaN step also gives 0. A step of 0.05 gives 2
  // decimals.
  if (!(step < 1.0) || !(step > 0.0)) return 0;
  return static_cast<int>(std::fmin(-std::floor(std::log10(step)), 6.0));
}

void xy_axis_ticks(double a, double b, double band_pixels, std::vector<double>& out) {
  constexpr std::size_t kMaxTicks = 64;
  out.clear();
  // fmax and fmin drop a NaN operand, so an unusable height still yields 2 intervals.
  const double count = std::fmin(std::fmax(std::floor(band_pixels / 40.0), 2.0), 12.0);
  // From 3 to 47 on 200 pixels, the count is 5, the raw step 8.8 and the rounded step 10, giving
  // ticks at 10, 20, 30 and 40.
  const double step = xy_nice_step(std::fmax(b - a, 1e-12) / count);
  if (std::isnan(step)) return;
  const double first = std::ceil(a / step) * step;
  // The small slack keeps a tick that rounding has pushed just past b.
  const double last = b + step * 1e-6;
  // Each tick from the first one rather than by repeated addition, so that rounding does
  // not build up along a long axis.
  for (std::size_t k = 0; k < kMaxTicks; ++k) {
    const double v = first + static_cast<double>(k) * step;
    if (!(v <= last)) break;
    out.push_back(v);
  }
}

void apply_xy_key(PlotWindow& window, XyKey key, const PlotBounds& current, XRange x_range) {
  constexpr double kZoomIn = 0.6;
  // The inverse of kZoomIn, so zooming in and then out returns to the same bounds, up to rounding.
  constexpr double kZoomOut = 1.6666666666666667;
  const std::size_t n = window.curves.size();
  std::optional<std::size_t>& single = window.single_curve;
  std::optional<std::size_t>& selected = window.selected_curve;
  switch (key) {
    case XyKey::Home:
      record_view_step(window.view_undo, window.view_redo, current);
      // The vertical margin of 0.02 on each side surrounds the whole band space from 0 to 1.
      window.pending_view = PlotBounds{x_range.lo, x_range.hi, -0.02, 1.02};
      break;
    case XyKey::ZoomIn:
    case XyKey::ZoomOut:
      record_view_step(window.view_undo, window.view_redo, current);
      window.pending_view = scaled_bounds(current, key == XyKey::ZoomIn ? kZoomIn : kZoomOut);
      break;
    case XyKey::Undo:
      // With nothing to step back to, pending_view keeps what it had.
      if (auto target = step_view_back(window.view_undo, window.view_redo, current)) {
        window.pending_view = *target;
      }
      break;
    case XyKey::Redo:
      if (auto target = step_view_forward(window.view_undo, window.view_redo, current)) {
        window.pending_view = *target;
      }
      break;
    case XyKey::NextSingle:
      if (n == 0) break;
      // Cycles through no choice, 0 … n − 1, then no choice again; PreviousSingle runs the same
      // ring backwards.
      if (!single) {
        single = 0;
      } else if (*single + 1 < n) {
        single = *single + 1;
      } else {
        single.reset();
      }
      break;
    case XyKey::PreviousSingle:
      if (n == 0) break;
      if (!single) {
        single = n - 1;
      } else if (*single > 0) {
        // The minimum brings an index left beyond the list back to the last curve: 7 with three
        // curves becomes 2.
        single = std::min(*single, n) - 1;
      } else {
        single.reset();
      }
      break;
    case XyKey::NextSelected:
      if (n == 0) break;
      // Wraps to the first curve, which is also where a missing or outdated selection starts.
      selected = selected && *selected + 1 < n ? *selected + 1 : 0;
      break;
    case XyKey::ToggleHidden:
      if (selected && *selected < n) {
        window.curves[*selected].hidden = !window.curves[*selected].hidden;
      }
      break;
    case XyKey::Clear:
      selected.reset();
      single.reset();
      break;
  }
}

void apply_xy_box(PlotWindow& window, PlotBounds box, const PlotBounds& current) {
  // Recorded before the new target is set, so that undo can return to the bounds the box was drawn
  // in.
  record_view_step(window.view_undo, window.view_redo, current);
  window.pending_view = PlotBounds{std::min(box.x_lo, box.x_hi), std::max(box.x_lo, box.x_hi),
                                   std::min(box.y_lo, box.y_hi), std::max(box.y_lo, box.y_hi)};
}

}  // namespace vexo
