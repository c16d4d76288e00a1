/*
 * Turns a curve's range and samples into what a bar shows: its slot, the filled fraction, the zero
 * line and the extremes of a period. bars_period yields the kind of time span that bar_extremes
 * searches, and range_fraction turns values into the fractions that BarLayout::y maps to heights.
 * Nothing is kept between calls, so each result depends on its arguments alone.
 */
#include "plot_model/instruments/bars_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plot_model/common/frame_context.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

namespace {

// The marks' scan runs every frame over the whole period, so it is kept to compares that
// skip NaN by themselves (a NaN is neither below nor above anything), in four running lanes;
// only when an infinite value turns up is the slice walked again, checking each value.
std::optional<std::pair<double, double>> finite_extremes(std::span<const double> values) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Each lane starts crossed, low at +inf and high at −inf, so a slice that is empty or all NaN
  // stays crossed and ends as no result.
  double lo[4] = {kInf, kInf, kInf, kInf};
  double hi[4] = {-kInf, -kInf, -kInf, -kInf};
  std::size_t i = 0;
  for (; i + 4 <= values.size(); i += 4) {
    for (std::size_t k = 0; k < 4; ++k) {
      const double v = values[i + k];
      lo[k] = v < lo[k] ? v : lo[k];
      hi[k] = v > hi[k] ? v : hi[k];
    }
  }
  for (; i < values.size(); ++i) {
    const double v = values[i];
    lo[0] = v < lo[0] ? v : lo[0];
    hi[0] = v > hi[0] ? v : hi[0];
  }
  double low = std::min({lo[0], lo[1], lo[2], lo[3]});
  double high = std::max({hi[0], hi[1], hi[2], hi[3]});
  // The crossed start does not trigger the second walk: low is −inf, or high +inf, only when the
  // slice holds that infinity.
  if (low == -kInf || high == kInf) {
    low = kInf;
    high = -kInf;
    for (const double v : values) {
      if (!std::isfinite(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (!(low <= high)) return std::nullopt;
  return std::pair{low, high};
}

}  // namespace

GgPeriod bars_period(const Dataset& session, bool follow, std::optional<GgPeriod> linked) {
  if (follow && linked && linked->start < linked->end) return *linked;
  return session_period(session);
}

GgPeriod bars_period(const PlotWindow& window, const FrameContext& ctx, const Dataset& session) {
  std::optional<GgPeriod> linked;
  if (const auto range = linked_range(window, ctx)) linked = GgPeriod{range->lo, range->hi};
  return bars_period(session, window.settings.bars.bars_follow, linked);
}

BarLayout bar_layout(float left, float top, float width, float height, std::size_t count,
                     std::size_t index) {
  BarLayout b;
  // Counting at least one slot avoids a division by zero. With width 200 and 4 curves a slot is 50
  // wide and its bar runs from 9 to 41 within it.
  b.slot_width = width / static_cast<float>(std::max<std::size_t>(count, 1));
  b.slot_left = left + static_cast<float>(index) * b.slot_width;
  b.x0 = b.slot_left + 0.18f * b.slot_width;
  b.x1 = b.slot_left + 0.82f * b.slot_width;
  b.top = top + 24.0f;
  b.bottom = top + height - 26.0f;
  return b;
}

double range_fraction(double v, double lo, double hi) {
  return std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
}

std::optional<BarFill> bar_fill(double v, double lo, double hi) {
  if (!std::isfinite(v)) return std::nullopt;
  // For a range of −10 to 30 the value 5 fills from 0.25 (zero, 10/40) to 0.375 (15/40); for 10 to
  // 30 the base is the low end, fraction 0.
  const double base = lo < 0.0 && 0.0 < hi ? 0.0 : lo;
  return BarFill{range_fraction(v, lo, hi), range_fraction(base, lo, hi)};
}

std::optional<double> bar_zero_fraction(double lo, double hi) {
  if (!(lo < 0.0 && 0.0 < hi)) return std::nullopt;
  return range_fraction(0.0, lo, hi);
}

std::optional<std::pair<double, double>> bar_extremes(const CurveSamples& samples,
                                                      GgPeriod period,
                                                      const MinMaxPyramid* pyramid) {
  const auto& t = samples.times;
  // Binary search, so the times must ascend. Samples exactly at either end of the period count:
  // lower_bound keeps the start, upper_bound the end.
  const auto first =
      static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), period.start) - t.begin());
  // Capped at the number of values, so that the subspan below stays in range when there are more
  // times than values.
  const auto last = std::min(
      static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), period.end) - t.begin()),
      samples.values.size());
  if (last <= first) return std::nullopt;
  if (pyramid && pyramid->value_count == samples.values.size()) {
    const ValueRange r =
        extreme_values(samples.values, pyramid_extremes(*pyramid, samples.values, {first, last}));
    if (!(r.low <= r.high)) return std::nullopt;
    return std::pair{r.low, r.high};
  }
  return finite_extremes(samples.values.subspan(first, last - first));
}

}  // namespace vexo
