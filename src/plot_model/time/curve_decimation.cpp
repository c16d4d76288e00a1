#include "plot_model/time/curve_decimation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/y_range.h"
#include "base/parallel_for.h"
#include "base/saturate.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/fitted_range.h"
#include "plot_model/time/decimation_share.h"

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

// The pyramid when the cache holds one for these values, else nothing.
const MinMaxPyramid* current_pyramid(const DecimationCache& cache, std::uint64_t version,
                                     std::span<const double> values) {
  if (cache.pyramid && cache.pyramid_version == version &&
      cache.pyramid->value_count == values.size())
    return cache.pyramid.get();
  return nullptr;
}

// The pyramid of the current values, built only after the data changed. With a share, the
// curves of the frame over the same values end up holding one pyramid between them.
const MinMaxPyramid& pyramid_for(DecimationCache& cache, std::uint64_t version,
                                 std::span<const double> values, DecimationShare* share) {
  std::shared_ptr<const MinMaxPyramid> known =
      current_pyramid(cache, version, values) ? cache.pyramid : nullptr;
  if (share) {
    cache.pyramid = share->pyramid(values, std::move(known));
  } else if (!known) {
    cache.pyramid = std::make_shared<const MinMaxPyramid>(build_min_max_pyramid(values));
  }
  cache.pyramid_version = version;
  return *cache.pyramid;
}

}  // namespace

std::shared_ptr<const MinMaxPyramid> curve_pyramid(PlotCurve& curve,
                                                   std::span<const double> values) {
  auto cache = curve.decimation.try_borrow_mut();
  if (!cache) return nullptr;
  pyramid_for(**cache, curve.data_version, values, nullptr);
  return (*cache)->pyramid;
}

namespace {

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

// Stores a fresh decimation and its key in the cache.
void store_decimation(DecimationCache& cache, Decimation& d, double t0, double t1, unsigned width,
                      double shift, std::size_t data_len, std::uint64_t version) {
  cache.points.swap(d.points);
  cache.visible_min = d.visible_min;
  cache.visible_max = d.visible_max;
  cache.t0 = t0;
  cache.t1 = t1;
  cache.width = width;
  cache.shift = shift;
  cache.data_len = data_len;
  cache.data_version = version;
  cache.valid = true;
}

}  // namespace

DecimationRef decimate_curve(PlotCurve& curve, const Dataset& session, double t0, double t1,
                             unsigned width) {
  PlotCurve* one[] = {&curve};
  decimate_curves(one, session, t0, t1, width);
  return DecimationRef(curve.decimation.try_borrow());
}

void decimate_curves(std::span<PlotCurve* const> curves, const Dataset& session, double t0,
                     double t1, unsigned width, DecimationShare* share) {
  struct Stale {
    PlotCurve* curve;
    BorrowCell<DecimationCache>::Exclusive cache;
    CurveSeries series;
    std::size_t data_len;
    Decimation d;
    bool done = false;
    std::optional<SharedDecimationKey> key;  // when the share may answer for it
    bool shared = false;                     // the share answered
  };
  std::vector<Stale> stale;
  for (PlotCurve* curve : curves) {
    auto writer = curve->decimation.try_borrow_mut();
    if (!writer) continue;  // being read: the reader keeps what it has
    const std::size_t data_len = curve_value_count(*curve, session);
    if (key_matches(**writer, t0, t1, width, curve->shift_x, data_len, curve->data_version))
      continue;
    // Equal displayed values are held once; the series below is then the shared list, and so
    // are the keys of its points and pyramid.
    if (share) share->match_values(curve->display_values);
    stale.push_back({curve, std::move(*writer), curve_series(*curve, session), data_len, {}});
    Stale& c = stale.back();
    // The old points lend their storage: a view moving every frame allocates nothing.
    c.d.points.swap(c.cache->points);
    if (!share) continue;
    c.key = SharedDecimationKey{SeriesAddress::of(c.series.times),
                                SeriesAddress::of(c.series.values),
                                t0,
                                t1,
                                width,
                                curve->shift_x};
    std::shared_ptr<const MinMaxPyramid> pyramid;
    if (!share->take(*c.key, c.d, pyramid)) continue;
    c.done = c.shared = true;
    // Even over a pyramid of its own: one per series is enough.
    if (pyramid && pyramid->value_count == c.series.values.size()) {
      c.cache->pyramid = std::move(pyramid);
      c.cache->pyramid_version = curve->data_version;
    }
  }
  const unsigned columns = decimation_columns(width);
  std::vector<SeriesDecimation> group;
  for (std::size_t i = 0; i < stale.size(); ++i) {
    if (stale[i].done) continue;
    // The curves after this one over the same time base, shift and length go with it: their
    // columns share boundaries.
    const Stale& lead = stale[i];
    const DecimationRequest request{t0, t1, width, lead.curve->shift_x};
    group.clear();
    for (std::size_t j = i; j < stale.size(); ++j) {
      Stale& c = stale[j];
      if (c.done || c.series.times.data() != lead.series.times.data() ||
          c.series.times.size() != lead.series.times.size() ||
          c.series.values.size() != lead.series.values.size() || c.curve->shift_x != request.shift)
        continue;
      const IndexRange range =
          padded_view_index_range(c.series.times, c.series.values, t0, t1, request.shift);
      // Only a range worth decimating needs the pyramid; building it costs one pass over
      // the values, once per data version.
      const MinMaxPyramid* pyramid =
          range.size() > kPointsPerColumn * columns
              ? &pyramid_for(*c.cache, c.curve->data_version, c.series.values, share)
              : nullptr;
      group.push_back({pyramid, c.series.values, &c.d});
      c.done = true;
    }
    decimate_series_group_into(lead.series.times, request, group);
  }
  for (Stale& c : stale) {
    if (share && c.key && !c.shared) {
      const MinMaxPyramid* mine = current_pyramid(*c.cache, c.curve->data_version, c.series.values);
      share->offer(*c.key, c.d, mine ? c.cache->pyramid : nullptr);
    }
    store_decimation(*c.cache, c.d, t0, t1, width, c.curve->shift_x, c.data_len,
                     c.curve->data_version);
  }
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

void decimate_window_curves(PlotWindow& window, const Dataset& session, DecimationShare* share) {
  std::vector<PlotCurve*> shown;
  for (PlotCurve& curve : window.curves) {
    if (!curve.hidden) shown.push_back(&curve);
  }
  decimate_curves(shown, session, window.view_start, window.view_end, window.plot_width, share);
}

std::size_t decimate_stale_windows(std::span<PlotWindow> windows, const Dataset& session,
                                   DecimationShare* share) {
  std::vector<PlotWindow*> stale;
  for (PlotWindow& w : windows) {
    if (w.open && plot_cache_stale(w, session)) stale.push_back(&w);
  }
  if (stale.empty()) return 0;
  if (stale.size() == 1) {
    decimate_window_curves(*stale.front(), session, share);
    return 0;
  }
  // One task per window on the worker pool: a window is done whole by one thread, and windows
  // never share curves, so no lock is taken.
  const std::size_t workers = parallel_workers(stale.size());
  const auto run = parallel_for(
      stale.size(), [&](std::size_t i) { decimate_window_curves(*stale[i], session, share); });
  if (!run) {
    // Memory ran out in some window: those left stale are done here, one after the other.
    for (PlotWindow* w : stale) {
      if (plot_cache_stale(*w, session)) decimate_window_curves(*w, session, share);
    }
    return 0;
  }
  return workers > 1 ? workers : 0;
}

ValueRange curve_y_range(const PlotCurve& curve, const Dataset& session, double t0, double t1) {
  const ValueRange full = curve_full_range(curve);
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
