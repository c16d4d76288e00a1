#pragma once
// Display decimation of a time series: the points to draw for one view of a plot, at most
// about four per pixel column, with the view's finite value range.
//
// Call flow of a curve's redraw:
//   build_min_max_pyramid(values)                  once per series, again when values change
//   decimate_series(pyramid, times, values, req)   when view, width or shift change
// `decimate_series_direct` walks every sample of the view and gives the same result; it is
// the reference the pyramid is held to.

#include <limits>
#include <span>
#include <vector>

#include "analysis/min_max_pyramid.h"

namespace vexo {

inline constexpr unsigned kMinDecimationColumns = 16;
inline constexpr unsigned kMaxDecimationColumns = 8192;

// The view: display times [t0, t1] (display time = sample time + shift) over `width` columns.
struct DecimationRequest {
  double t0 = 0.0;
  double t1 = 0.0;
  unsigned width = 0;
  double shift = 0.0;
};

// x is the sample time plus the shift; y NaN marks a break in the drawn line.
struct CurvePoint {
  double x = 0.0;
  double y = 0.0;
};

struct Decimation {
  std::vector<CurvePoint> points;
  // Extremes of the finite values of the samples used (one beyond the view on each side
  // included); +∞ and −∞ when there is none.
  double visible_min = std::numeric_limits<double>::infinity();
  double visible_max = -std::numeric_limits<double>::infinity();
};

// The width clamped to [16, 8192].
unsigned decimation_columns(unsigned width);

// Reference walk over every sample of the view.
Decimation decimate_series_direct(std::span<const double> times, std::span<const double> values,
                                  const DecimationRequest& request);

// The same points from the pyramid, in time that depends on the columns, not on the samples.
// A pyramid built from a series of another length is not used (the walk is taken instead).
Decimation decimate_series(const MinMaxPyramid& pyramid, std::span<const double> times,
                           std::span<const double> values, const DecimationRequest& request);

// The same two, written into `out`: its points are replaced but their storage is kept, so
// that redrawing a moving view allocates nothing.
void decimate_series_direct_into(std::span<const double> times, std::span<const double> values,
                                 const DecimationRequest& request, Decimation& out);
void decimate_series_into(const MinMaxPyramid& pyramid, std::span<const double> times,
                          std::span<const double> values, const DecimationRequest& request,
                          Decimation& out);

// One of several series drawn over the same time base: its pyramid (null: walk it), values and
// where its points go.
struct SeriesDecimation {
  const MinMaxPyramid* pyramid = nullptr;
  std::span<const double> values;
  Decimation* out = nullptr;
};

// decimate_series_into for each series, all over `times` and the same request: the columns'
// boundaries, which only the time base decides, are searched for once for all the series
// whose view covers the same indices.
void decimate_series_group_into(std::span<const double> times, const DecimationRequest& request,
                                std::span<const SeriesDecimation> series);

}  // namespace vexo
