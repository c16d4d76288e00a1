#include "plot_model/time/view_decimation.h"

#include <algorithm>
#include <vector>

#include "analysis/decimate.h"
#include "analysis/series_range.h"
#include "base/parallel_for.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/time/curve_decimation.h"

namespace vexo {
namespace {

// The cache answers this request as it stands (the key decimate_curve compares).
bool cache_current(const PlotCurve& c, const Dataset& data, double t0, double t1, unsigned width) {
  auto cache = c.decimation.try_borrow();
  if (!cache) return false;
  const DecimationCache& d = **cache;
  return d.valid && d.t0 == t0 && d.t1 == t1 && d.width == width && d.shift == c.shift_x &&
         d.data_len == curve_value_count(c, data) && d.data_version == c.data_version;
}

}  // namespace

std::size_t decimate_view_curves(std::span<PlotCurve> curves, const Dataset& data, double t0,
                                 double t1, unsigned width, DecimationShare* share) {
  std::vector<PlotCurve*> stale;
  std::size_t in_view = 0;
  for (PlotCurve& c : curves) {
    if (c.hidden || cache_current(c, data, t0, t1, width)) continue;
    stale.push_back(&c);
    const CurveSeries s = curve_series(c, data);
    in_view += view_index_range(s.times, s.values, t0, t1, c.shift_x).size();
  }
  const std::size_t threads = parallel_workers(stale.size());
  const std::size_t columns = stale.size() * decimation_columns(width);
  if (threads < 2 || in_view < kParallelDecimationSamples || columns < kParallelDecimationColumns) {
    decimate_curves(stale, data, t0, t1, width, share);
    return 0;
  }
  // One part per thread, of neighbouring curves: curves of one time base still find their
  // columns together within it.
  const auto part = [&](std::size_t k) {
    const std::size_t first = stale.size() * k / threads;
    const std::size_t last = stale.size() * (k + 1) / threads;
    decimate_curves(std::span(stale).subspan(first, last - first), data, t0, t1, width, share);
  };
  if (!parallel_for(threads, part)) {
    // Memory ran out in some part: the curves it left stale are done here.
    std::erase_if(stale,
                  [&](const PlotCurve* c) { return cache_current(*c, data, t0, t1, width); });
    decimate_curves(stale, data, t0, t1, width, share);
    return 0;
  }
  return threads;
}

}  // namespace vexo
