#include "plot_window/curve_decimation.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/y_range.h"
#include "base/saturate.h"
#include "plot_window/curve_display.h"

namespace vexo {
namespace {

// Samples per column above which a range is decimated rather than copied.
constexpr std::size_t kPointsPerColumn = 4;

// Floating-point equality on purpose: a NaN key never matches, so a NaN view is stale in
// every frame instead of being served from an old cache.
bool key_matches(const DecimationCache& c, double t0, double t1, unsigned width, double shift,
                 std::size_t data_len, std::uint64_t version) {
  return c.valid && c.t0 == t0 && c.t1 == t1 && c.width == width && c.shift == shift &&
         c.data_len == data_len && c.data_version == version;
}

// The pyramid of the current values, rebuilt only after the data changed.
const MinMaxPyramid& pyramid_for(DecimationCache& cache, std::uint64_t version,
                                 std::span<const double> values) {
  if (!cache.pyramid || cache.pyramid_version != version ||
      cache.pyramid->value_count != values.size()) {
    cache.pyramid = std::make_shared<const MinMaxPyramid>(build_min_max_pyramid(values));
    cache.pyramid_version = version;
  }
  return *cache.pyramid;
}

// The pyramid when the cache holds one for these values, else nothing.
const MinMaxPyramid* current_pyramid(const DecimationCache& cache, std::uint64_t version,
                                     std::span<const double> values) {
  if (cache.pyramid && cache.pyramid_version == version &&
      cache.pyramid->value_count == values.size())
    return cache.pyramid.get();
  return nullptr;
}

// The finite range of the samples in view, without the extra sample on each side: from the
// cache when it was built for this view, else from the series (through the pyramid when
// there is one).
ValueRange visible_values(const PlotCurve& curve, const Dataset& session, double t0, double t1) {
  const double s = curve.shift_x;
  const CurveSeries series = curve_series(curve, session);
  if (auto cache = curve.decimation.try_borrow()) {
    const DecimationCache& c = **cache;
    if (c.valid && c.t0 == t0 && c.t1 == t1 && c.shift == s && c.data_version == curve.data_version)
      return {c.visible_min, c.visible_max};
    if (const MinMaxPyramid* p = current_pyramid(c, curve.data_version, series.values))
      return view_value_range(*p, series.times, series.values, t0, t1, s);
  }
  return view_value_range(series.times, series.values, t0, t1, s);
}

}  // namespace

DecimationRef decimate_curve(PlotCurve& curve, const Dataset& session, double t0, double t1,
                             unsigned width) {
  {
    auto writer = curve.decimation.try_borrow_mut();
    if (!writer) return DecimationRef(curve.decimation.try_borrow());
    DecimationCache& cache = **writer;
    const double shift = curve.shift_x;
    const std::size_t data_len = curve_value_count(curve, session);
    if (!key_matches(cache, t0, t1, width, shift, data_len, curve.data_version)) {
      const CurveSeries series = curve_series(curve, session);
      const DecimationRequest request{t0, t1, width, shift};
      const IndexRange range = padded_view_index_range(series.times, series.values, t0, t1, shift);
      // Only a range worth decimating needs the pyramid; building it costs one pass over
      // the values, once per data version.
      // The old points lend their storage: a view moving every frame allocates nothing.
      Decimation d;
      d.points.swap(cache.points);
      if (range.size() > kPointsPerColumn * decimation_columns(width)) {
        decimate_series_into(pyramid_for(cache, curve.data_version, series.values), series.times,
                             series.values, request, d);
      } else {
        decimate_series_direct_into(series.times, series.values, request, d);
      }
      cache.points.swap(d.points);
      cache.visible_min = d.visible_min;
      cache.visible_max = d.visible_max;
      cache.t0 = t0;
      cache.t1 = t1;
      cache.width = width;
      cache.shift = shift;
      cache.data_len = data_len;
      cache.data_version = curve.data_version;
      cache.valid = true;
    }
  }
  return DecimationRef(curve.decimation.try_borrow());
}

bool plot_cache_stale(const PlotWindow& window, const Dataset& session) {
  if (window.kind != PlotKind::Time) return false;
  for (const PlotCurve& curve : window.curves) {
    if (curve.hidden) continue;
    auto cache = curve.decimation.try_borrow();
    if (!cache) return true;  // being rewritten: not up to date
    if (!key_matches(**cache, window.view_start, window.view_end, window.plot_width, curve.shift_x,
                     curve_value_count(curve, session), curve.data_version))
      return true;
  }
  return false;
}

void decimate_window_curves(PlotWindow& window, const Dataset& session) {
  for (PlotCurve& curve : window.curves) {
    if (curve.hidden) continue;
    decimate_curve(curve, session, window.view_start, window.view_end, window.plot_width);
  }
}

std::size_t decimate_stale_windows(std::span<PlotWindow> windows, const Dataset& session) {
  std::vector<PlotWindow*> stale;
  for (PlotWindow& w : windows) {
    if (w.open && plot_cache_stale(w, session)) stale.push_back(&w);
  }
  if (stale.empty()) return 0;
  if (stale.size() == 1) {
    decimate_window_curves(*stale.front(), session);
    return 0;
  }
  std::size_t threads_started = 0;
  {
    std::vector<std::jthread> threads;
    threads.reserve(stale.size());
    for (PlotWindow* w : stale) {
      try {
        threads.emplace_back([w, &session] { decimate_window_curves(*w, session); });
      } catch (const std::system_error&) {
        decimate_window_curves(*w, session);  // no thread to be had: do it here
      }
    }
    threads_started = threads.size();
  }  // joined here
  return threads_started;
}

ValueRange curve_y_range(const PlotCurve& curve, const Dataset& session, double t0, double t1) {
  const ValueRange full{curve.full_min, curve.full_max};
  return std::visit(
      [&](const auto& mode) -> ValueRange {
        using M = std::decay_t<decltype(mode)>;
        if constexpr (std::is_same_v<M, CurveYModeFixed>) {
          return {mode.min, mode.max};
        } else if constexpr (std::is_same_v<M, CurveYModeAutoVisible>) {
          return auto_visible_range(visible_values(curve, session, t0, t1), full);
        } else {
          return full;
        }
      },
      curve.y_mode);
}

ValueRange window_visible_y_range(const PlotWindow& window, const Dataset& session, double t0,
                                  double t1) {
  std::vector<ValueRange> shown;
  std::vector<ValueRange> all_full;
  shown.reserve(window.curves.size());
  all_full.reserve(window.curves.size());
  for (const PlotCurve& curve : window.curves) {
    all_full.push_back({curve.full_min, curve.full_max});
    if (!curve.hidden) shown.push_back(visible_values(curve, session, t0, t1));
  }
  return shared_visible_range(shown, all_full);
}

unsigned plot_width_from_points(double points) {
  return std::max(saturating_cast<unsigned>(points), 64u);
}

}  // namespace vexo
