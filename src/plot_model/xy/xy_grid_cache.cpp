#include "plot_model/xy/xy_grid_cache.h"

#include <algorithm>

#include "plot_model/xy/xy_model.h"

namespace vexo {

namespace {

GridAxis value_axis(const PlotCurve& curve, unsigned cells) {
  return {curve.full_min, std::max(curve.full_max - curve.full_min, kXyEpsilon), cells};
}

}  // namespace

XyGridSize xy_grid_size(XyMode mode) {
  switch (mode) {
    case XyMode::Smooth:
      return {48, 36};
    case XyMode::Percent:
      return {12, 9};
    case XyMode::Graph:
      break;
  }
  return {0, 0};
}

const XyGrid& xy_density_grid(PlotWindow& window, const Dataset& session) {
  XyGridCache& cache = window.view_caches.xy_grid;
  const XyGridSize size = xy_grid_size(window.settings.xy.xy_mode);
  if (window.xy_x_curves.empty() || window.curves.empty()) {
    // Nothing to pair: an empty grid of the mode's size, so that its cells can still be
    // read, and no key, so that the next grid with curves is counted.
    cache.key.reset();
    count_xy_grid({}, {}, GridAxis{0.0, 1.0, size.columns}, GridAxis{0.0, 1.0, size.rows},
                  cache.grid);
    return cache.grid;
  }
  const PlotCurve& xc = window.xy_x_curves.front();
  const PlotCurve& yc = window.curves.front();
  const std::span<const double> xs = xy_samples(xc, session);
  const std::span<const double> ys = xy_samples(yc, session);
  const XyGridKey key{xc.channel,
                      yc.channel,
                      xc.data_version,
                      yc.data_version,
                      xs.data(),
                      ys.data(),
                      xs.size(),
                      ys.size(),
                      value_axis(xc, size.columns),
                      value_axis(yc, size.rows)};
  if (cache.key != key) {
    count_xy_grid(xs, ys, key.x, key.y, cache.grid);
    cache.key = key;
  }
  return cache.grid;
}

}  // namespace vexo
