#pragma once
// The points the Graph mode of the X/Y view hands to the plot widget, and the sample the
// pointer is nearest to. Pure functions over the series; the buffers are the caller's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "VexoFramework/plot/transform.h"
#include "plot_model/xy/xy_model.h"

namespace vexo {

// A curve's value range, the span its band maps.
struct XyValueRange {
  double lo = 0.0;
  double hi = 1.0;
};

// The pairs to draw, X values and band-space Y values of equal length.
struct XyPointSpans {
  std::span<const double> x;
  std::span<const double> y;
};

// How the pairs are thinned on the screen before the plot widget gets them, so that a frame
// costs what its pixels hold rather than what the series hold. A line keeps a pair only when it
// leaves the pixel of the pair kept before it, and always keeps its last pair; markers keep
// the first pair of every pixel of the plot rectangle (pairs outside it pass, the widget clips
// them). Either way the picture differs from the unthinned one by less than a pixel.
struct XyScreenFold {
  fw::plot::Transform transform;
  bool markers = false;
  std::vector<std::uint64_t>* cells = nullptr;  // the markers' pixel bits, the caller's buffer
};

// Every usable pair (X value, band-mapped Y value) of the two series, by index up to the
// shorter one, in sample order, pairs with a non-finite value left out; thinned by `fold` when
// one is given. The Y values go to `ys`; the X values are the X series itself when nothing is
// left out, else they go to `xs`. The buffers only grow, so a warm frame allocates nothing.
XyPointSpans xy_curve_points(std::span<const double> x_series, std::span<const double> y_series,
                             XyValueRange range, XyBand band, std::vector<double>& xs,
                             std::vector<double>& ys, const XyScreenFold* fold = nullptr);

// The fitted polynomial over [u, w] in 201 evenly spaced points, Y mapped into the band.
inline constexpr std::size_t kXyFitPoints = 201;
void xy_fit_points(std::span<const double> coeffs, double u, double w, XyValueRange range,
                   XyBand band, std::span<fw::plot::Point, kXyFitPoints> out);

// The pair at `index` in plot coordinates, when both series reach it and both values are
// finite.
std::optional<fw::plot::Point> xy_pair_point(std::span<const double> x_series,
                                             std::span<const double> y_series, std::size_t index,
                                             XyValueRange range, XyBand band);

// The samples a hover search visits: every s-th pair, s = max(1, floor(m / 60000)).
std::size_t xy_hover_stride(std::size_t pairs);

// One Y curve as the hover search sees it.
struct XyHoverCurve {
  std::span<const double> x_series;
  std::span<const double> y_series;
  XyValueRange range;
  XyBand band;
};

struct XyNearest {
  std::size_t index = 0;  // sample index
  ImVec2 screen;          // where the sample is drawn
  double distance = 0.0;  // pixels from the pointer
};

// The usable pair of one curve drawn nearest to the pointer, visiting every s-th pair
// (xy_hover_stride); the earliest found wins a tie. None without a usable pair.
std::optional<XyNearest> xy_nearest_sample(const XyHoverCurve& curve,
                                           const fw::plot::Transform& transform, ImVec2 pointer);

}  // namespace vexo
