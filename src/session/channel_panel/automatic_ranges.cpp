/*
 * Fits a window's fixed vertical scales to the values its curves display. One function measures a
 * range per curve and another applies those ranges, matched by curve index, so the list must stay
 * in curve order.
 */
#include "session/channel_panel/automatic_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "plot_model/common/curve_display.h"

namespace vexo {

namespace {

bool shows_formula(const std::vector<PlotCurve>& curves, const Dataset& ds) {
  return std::any_of(curves.begin(), curves.end(), [&](const PlotCurve& c) {
    return c.channel < ds.channels.size() && ds.channels[c.channel].formula.has_value();
  });
}

CurveYModeFixed own_range(const ValueRange& r) {
  const double lo = r.low;
  const double hi = r.high;
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {0.0, 1.0};
  if (lo < hi) return {lo, hi};
  // A flat curve needs some height to be drawn: at 20 it gets 19 to 21, at 4 the 0.5 minimum gives
  // 3.5 to 4.5.
  const double half = std::max(std::abs(lo) * 0.05, 0.5);
  return {lo - half, lo + half};
}

}  // namespace

bool shows_formula_channel(const PlotWindow& window, const Dataset& ds) {
  return shows_formula(window.curves, ds) || shows_formula(window.xy_x_curves, ds);
}

std::vector<ValueRange> displayed_ranges(const PlotWindow& window, const Dataset& ds) {
  // The cached full range of a flat curve is widened for drawing; the scales want the
  // values themselves.
  std::vector<ValueRange> out;
  out.reserve(window.curves.size());
  for (const PlotCurve& c : window.curves) {
    if (c.channel >= ds.channels.size()) {
      // The placeholder keeps later ranges at the index of their own curve.
      out.emplace_back();
      continue;
    }
    const ChannelValues shown = channel_display_values(ds, c.channel, c.filter);
    out.push_back(finite_range(shown.values(), {0, shown.values().size()}));
  }
  return out;
}

void apply_automatic_ranges(PlotWindow& window, std::span<const ValueRange> curve_ranges) {
  const auto range_of = [&](std::size_t i) {
    return i < curve_ranges.size() ? curve_ranges[i] : ValueRange{};
  };
  if (auto* shared = std::get_if<YLayoutSharedFixed>(&window.y_layout)) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < window.curves.size(); ++i) {
      const ValueRange r = range_of(i);
      // A NaN end is left out of the span. If every curve is left out, the infinities remain and
      // the scale falls back to 0..1.
      if (!std::isnan(r.low)) lo = std::min(lo, r.low);
      if (!std::isnan(r.high)) hi = std::max(hi, r.high);
    }
    const bool usable = std::isfinite(lo) && std::isfinite(hi) && lo < hi;
    // Saved first because the assignment below replaces the whole layout value.
    const bool fitted = shared->fitted;
    *shared = usable ? YLayoutSharedFixed{lo, hi, fitted} : YLayoutSharedFixed{0.0, 1.0, fitted};
  }
  for (std::size_t i = 0; i < window.curves.size(); ++i) {
    PlotCurve& c = window.curves[i];
    // Curves in another mode keep it; only scales that are already fixed are refitted.
    if (std::holds_alternative<CurveYModeFixed>(c.y_mode)) c.y_mode = own_range(range_of(i));
  }
}

}  // namespace vexo
