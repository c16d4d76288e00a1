#pragma once
// The points a time plot draws for each curve: at most about four per pixel column whatever
// the recording length, rebuilt only when the view, the width, the curve's shift or its data
// change. Decimating curves of different windows on different threads is safe: each call
// writes only its own curve's cache and reads the session.
//
// Frame flow:
//   decimate_stale_windows(windows, session)  before the windows are drawn (not in comparisons)
//   decimate_curve(curve, …)                  again by the view for each curve: a cache hit

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "analysis/series_range.h"
#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

class DecimationShare;

// A shared borrow of a curve's decimation cache. A cache that is being read cannot be
// rewritten, so drop the borrow before asking again for the same curve. When the cache could
// not be borrowed (a writer holds it, which the frame order rules out) it reads as an empty,
// invalid cache.
class DecimationRef {
 public:
  explicit DecimationRef(std::optional<BorrowCell<DecimationCache>::Shared> borrow)
      : borrow_(std::move(borrow)) {}
  const DecimationCache& operator*() const { return borrow_ ? **borrow_ : empty_; }
  const DecimationCache* operator->() const { return &**this; }

 private:
  std::optional<BorrowCell<DecimationCache>::Shared> borrow_;
  DecimationCache empty_;
};

// The cache, valid for exactly this request (display times t0..t1, `width` columns clamped to
// [16, 8192], the curve's shift_x and its current data).
DecimationRef decimate_curve(PlotCurve& curve, const Dataset& session, double t0, double t1,
                             unsigned width);

// decimate_curve for several curves at once: those over the same time base and shift find
// their columns' boundaries together. With a share, a curve drawing a channel's own values
// takes the points another curve made for the same request in this frame, and offers those it
// makes. A curve whose cache is being read is left as it is.
void decimate_curves(std::span<PlotCurve* const> curves, const Dataset& session, double t0,
                     double t1, unsigned width, DecimationShare* share = nullptr);

// A Time window one of whose shown curves has a cache that is not valid or was built for
// another view, width, shift or data. A window without curves is never stale.
bool plot_cache_stale(const PlotWindow& window, const Dataset& session);
inline bool time_window_is_stale(const PlotWindow& window, const Dataset& session) {
  return plot_cache_stale(window, session);
}

// decimate_curve for every shown curve with the window's view_start, view_end, plot_width.
void decimate_window_curves(PlotWindow& window, const Dataset& session,
                            DecimationShare* share = nullptr);

// The per-frame pass over the open, stale windows: one on the calling thread, two or more one
// per task on the worker pool, all done before returning. Returns the threads the windows were
// shared among (the calling thread one of them), 0 when the calling thread did them alone.
std::size_t decimate_stale_windows(std::span<PlotWindow> windows, const Dataset& session,
                                   DecimationShare* share = nullptr);

// The min/max pyramid of `values` (the curve's shown values), kept in the curve's decimation
// cache and built only after its data changed; none while that cache is lent out. For views
// that read the extremes of long periods every frame.
std::shared_ptr<const MinMaxPyramid> curve_pyramid(PlotCurve& curve,
                                                   std::span<const double> values);

// The automatic Y range of a curve over the view t0..t1, by its y_mode.
ValueRange curve_y_range(const PlotCurve& curve, const Dataset& session, double t0, double t1);

// The common automatic range of the window's shown curves (the SharedAutoVisible layout).
ValueRange window_visible_y_range(const PlotWindow& window, const Dataset& session, double t0,
                                  double t1);

// The plot width the view stores from its plot area in points: at least 64, never an
// overflowing conversion.
unsigned plot_width_from_points(double points);

}  // namespace vexo
