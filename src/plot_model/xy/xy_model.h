#pragma once
// The arithmetic of the X/Y view, apart from its drawing: which curves pair with which, the
// series they pair, the vertical band of every Y curve and the mapping into it, the sample
// under the cursor, the value axes' ticks, and the view commands of the keys and the box.
//
// The Y axis of the Graph mode is a band space over [0, 1]: a Y value y of a curve with
// value range [a, b] and band [lo, hi] sits at lo + (hi − lo)·(y − a)/max(b − a, ε). The X
// axis is the X curve's values themselves. Pairs are made by index, never by time.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// The double-precision machine epsilon: the smallest span a value range divides by.
inline constexpr double kXyEpsilon = 2.220446049250313e-16;

// Fractions of the plot height, lo below hi.
struct XyBand {
  double lo = 0.02;
  double hi = 0.98;
  bool operator==(const XyBand&) const = default;
};

// The curve bookkeeping of a frame. Without an X curve, a window of two curves or more gives
// its first curve to the X list; extra X curves are dropped and every Y curve pairs with
// the first X curve (x_axis 0); a single-curve choice beyond the Y curves is cleared. True
// when there is an X curve and at least one Y curve to show, else the view is empty.
bool xy_prepare_curves(PlotWindow& window);

// The samples a curve pairs: its displayed values when it has them, else its channel's raw
// values; empty for a channel index outside the session.
std::span<const double> xy_samples(const PlotCurve& curve, const Dataset& session);

// The time base of the X curve's channel (its own, else the session's); empty when the index
// is outside the session.
std::span<const double> xy_time_base(const PlotCurve& x_curve, const Dataset& session);

// The sample nearest `cursor` on a time base: with p the count of times strictly below it,
// 0 for p = 0, the last for p = length, else the nearer of p − 1 and p (the earlier on a tie).
// None on an empty base.
std::optional<std::size_t> xy_cursor_index(std::span<const double> times, double cursor);

// The band of every Y curve (hidden ones keep theirs), in curve order, into `out`.
void xy_bands(const PlotWindow& window, std::vector<XyBand>& out);

// A Y value in band space; `lo`/`hi` are the curve's value range.
inline double xy_band_y(double y, double lo, double hi, XyBand band) {
  const double span = hi - lo > kXyEpsilon ? hi - lo : kXyEpsilon;
  return band.lo + (band.hi - band.lo) * (y - lo) / span;
}

// The Y curves drawn: not hidden and, with a single-curve choice, that one; in curve order.
void xy_shown_curves(const PlotWindow& window, std::vector<std::size_t>& out);

// The tick step of a value axis: 1, 2, 5 or 10 times a power of ten near r; NaN when the
// result is not a finite positive number.
double xy_nice_step(double r);
// Decimals of a tick label for a step: 0 from 1 up, else −floor(log10 step), at most 6.
int xy_tick_decimals(double step);
// Ticks of a value axis over [a, b] whose band is `band_pixels` high: the tick count
// floor(pixels / 40) clamped to [2, 12] gives the step; ticks from ceil(a/step)·step while
// v ≤ b + step·1e-6, at most 64. Empty when the step is unusable.
void xy_axis_ticks(double a, double b, double band_pixels, std::vector<double>& out);

// The commands of a hovered X/Y plot.
enum class XyKey : std::uint8_t {
  Home,    // whole view
  ZoomIn,  // Plus or Equals
  ZoomOut,  // Minus
  Undo,    // Ctrl+Z
  Redo,    // Ctrl+Y
  NextSingle,     // Right arrow
  PreviousSingle, // Left arrow
  NextSelected,   // Tab
  ToggleHidden,   // H
  Clear,          // Escape
};

// Applies one command to the window: the view commands set pending_view and move the
// histories (at most kViewHistoryLimit entries each), the others the curve choices.
// `current` is the plot's bounds of this frame, `x_range` the X curve's value range.
void apply_xy_key(PlotWindow& window, XyKey key, const PlotBounds& current, XRange x_range);

// A finished right-button box, in plot coordinates: the current bounds go back, the forward
// history empties and the box (ends ordered) becomes the pending view.
void apply_xy_box(PlotWindow& window, PlotBounds box, const PlotBounds& current);

}  // namespace vexo
