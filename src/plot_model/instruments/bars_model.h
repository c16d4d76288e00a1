#pragma once
// The bars view's model: the period its min/max marks cover, where each bar sits, how far it
// is filled and where its marks and zero line fall. Recomputed every frame.

#include <cstddef>
#include <optional>
#include <utility>

#include "analysis/min_max_pyramid.h"
#include "data/dataset.h"
#include "plot_model/instruments/gg_model.h"
#include "plot_model/instruments/instrument_model.h"

namespace vexo {

struct FrameContext;

struct PlotWindow;

// The session's span, or, when following a linked period that is not empty, that period as
// it is (a zoom beyond the recording is not clipped).
GgPeriod bars_period(const Dataset& session, bool follow, std::optional<GgPeriod> linked);
GgPeriod bars_period(const PlotWindow& window, const FrameContext& ctx, const Dataset& session);

// One curve's slot and bar in the view's rectangle, in points.
struct BarLayout {
  float slot_left = 0.0f;
  float slot_width = 0.0f;
  float x0 = 0.0f;  // the bar's sides
  float x1 = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  float slot_centre() const { return slot_left + 0.5f * slot_width; }
  // The height of a fraction of the range: 0 at the bottom, 1 at the top.
  float y(double fraction) const { return bottom - static_cast<float>(fraction) * (bottom - top); }
};
BarLayout bar_layout(float left, float top, float width, float height, std::size_t count,
                     std::size_t index);

// clamp((v − lo) / (hi − lo), 0, 1).
double range_fraction(double v, double lo, double hi);

// The filled part of a bar, as fractions of its range: from the base (0 when the range spans
// zero, else its low end) to the value. None for a value that is not finite.
struct BarFill {
  double value = 0.0;
  double base = 0.0;
};
std::optional<BarFill> bar_fill(double v, double lo, double hi);

// The fraction of the zero line, when the range spans zero.
std::optional<double> bar_zero_fraction(double lo, double hi);

// The lowest and highest finite values among the samples whose times lie in the period;
// none without one. With the min/max pyramid of the samples' values the answer is the same
// without reading the whole period (a pyramid of other values is ignored).
std::optional<std::pair<double, double>> bar_extremes(const CurveSamples& samples, GgPeriod period,
                                                      const MinMaxPyramid* pyramid = nullptr);

}  // namespace vexo
