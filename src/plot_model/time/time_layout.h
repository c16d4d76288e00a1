#pragma once
// The vertical layout of the time view: areas stacked top to bottom, the band of each curve
// inside its area, the value range mapped onto each band, the left margin of the value
// scales and their ticks, and the drag of the dividers between areas. Pure functions over
// the window, rebuilt every frame.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "analysis/series_range.h"
#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

inline constexpr std::size_t kMaxTimeAreas = 10;

// A vertical extent as fractions of the plot height, 0 at the bottom, 1 at the top.
struct Band {
  double lo = 0.0;
  double hi = 1.0;
  bool operator==(const Band&) const = default;
};

// An empty list becomes [1]; more than ten entries are cut to ten.
void normalize_area_heights(std::vector<float>& heights);

// Area 0 at the top; each weight at least 0.05. No height gives one area.
std::vector<Band> area_fractions(std::span<const float> heights);

bool is_shared_layout(const YLayout& layout);

// Bands are used unless a shared layout has a single area.
bool layout_uses_bands(const YLayout& layout, std::size_t area_count);

// The area of a curve, clamped to the last one.
std::size_t curve_area(const PlotCurve& curve, std::size_t area_count);

// One band per curve (hidden ones included); empty when the layout uses no bands.
std::vector<Band> curve_bands(const PlotWindow& window, std::span<const Band> areas);

// The plot value of v for a curve of range (a, b) drawn in `band`.
double band_value(double v, ValueRange range, Band band);

// The per-curve ranges of the ordinary (not compared) case over the view [t0, t1].
std::vector<ValueRange> curve_value_ranges(const PlotWindow& window, const Dataset& data, double t0,
                                           double t1);

// Width of the value-scale margin: 58, or 52 per visible curve of the fullest area plus 6
// in the Overlay and Manual layouts.
float value_scale_margin(const PlotWindow& window);

// The ticks of one value scale of range [a, b] over `pixels` of height: none when a < b
// does not hold or no usable step comes out; at most 64.
struct ScaleTicks {
  double step = 0.0;
  int decimals = 0;
  std::vector<double> values;
};
std::optional<ScaleTicks> value_scale_ticks(double a, double b, double pixels);

// Moves the boundary below area i by `dy_points` of pointer movement over a plot of
// `plot_height` pixels; neither neighbour shrinks below 8 % of the total weight.
void drag_area_divider(std::vector<float>& heights, std::size_t i, double dy_points,
                       double plot_height);

// The y range of a window without bands: SharedAutoVisible widened, SharedFixed as given;
// none for SharedAuto (the widget fits it). `compared_shown`, the range of the compared
// lines inside the view when the window overlays compared selections, stands for the
// window's own curves in SharedAutoVisible, since those are what the plot draws.
std::optional<ValueRange> unbanded_y_bounds(
    const PlotWindow& window, const Dataset& data, double t0, double t1,
    std::optional<ValueRange> compared_shown = std::nullopt);

}  // namespace vexo
