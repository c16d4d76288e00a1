#pragma once
// One curve of a plot window: the channel it shows, its own settings, the values it displays
// (calibrated and filtered) and the decimated points of the last view.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/decimate.h"
#include "analysis/min_max_pyramid.h"
#include "data/filter.h"
#include "plot_model/common/borrow_cell.h"
#include "plot_model/common/plot_settings.h"

namespace vexo {

// Four bytes with premultiplied alpha, as the palettes give them.
struct CurveColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const CurveColor&) const = default;
};

// The points to draw for one view, and what they were computed for. Every field of the key
// must match a request for the points to be reused.
struct DecimationCache {
  bool valid = false;
  double t0 = 0.0;  // view, display time (s)
  double t1 = 0.0;
  unsigned width = 0;  // columns requested
  double shift = 0.0;  // the curve's shift_x
  std::size_t data_len = 0;
  // The curve's data version: a refresh keeps the length of the values but not their
  // content, so the length alone cannot tell that the points are out of date.
  std::uint64_t data_version = 0;
  std::vector<CurvePoint> points;  // x is the sample time plus shift; y NaN breaks the line
  double visible_min = std::numeric_limits<double>::infinity();
  double visible_max = -std::numeric_limits<double>::infinity();
  // Built once per data version from the values of the source series, shared by copies of
  // the curve (it is never changed once built).
  std::shared_ptr<const MinMaxPyramid> pyramid;
  std::uint64_t pyramid_version = 0;
};

// Where a list of samples lives: what tells series apart while none of them is replaced.
struct SeriesAddress {
  const double* data = nullptr;
  std::size_t size = 0;
  static SeriesAddress of(std::span<const double> s) { return {s.data(), s.size()}; }
  bool operator==(const SeriesAddress&) const = default;
};

// What a curve's displayed values were computed from (the channel, its data, the calibration
// that applied, the channel's and the curve's filters), with their range and mean as a check:
// curves with equal keys display equal values, and may hold one list between them.
struct DisplayValuesKey {
  std::size_t channel = 0;
  SeriesAddress raw;
  SeriesAddress times;
  std::optional<std::pair<double, double>> calibration;  // scale, offset
  Filter channel_filter = FilterNone{};
  Filter curve_filter = FilterNone{};
  double full_min = 0.0;
  double full_max = 0.0;
  double mean = 0.0;
  bool operator==(const DisplayValuesKey&) const = default;
};

// Displayed values, with what they were computed from.
struct DisplayedValues {
  std::vector<double> values;
  DisplayValuesKey made_from;
};

// What a Y curve's fit was computed against on the X side: any change of the X curve (its
// channel, filter, calibration or data) refits.
struct FitXKey {
  std::size_t channel = 0;
  std::uint64_t data_version = 0;
  SeriesAddress values;
  bool operator==(const FitXKey&) const = default;
};

// The `channel` of a curve whose channel the shown data lacks: past the end of any table.
inline constexpr std::size_t kAbsentChannel = std::numeric_limits<std::size_t>::max();

struct PlotCurve {
  std::size_t channel = 0;  // index into the session's channel list
  // Set while the shown data has no channel of the name the curve was saved on (another file
  // is open): `channel` is then kAbsentChannel, the curve draws nothing and keeps its place
  // and settings, and it takes the channel back when data that has it is shown.
  std::optional<std::string> absent_channel;
  CurveColor color;
  Filter filter = FilterNone{};  // applied after the channel's own filter
  CurveYMode y_mode = CurveYModeAutoFull{};
  std::vector<RefLine> ref_lines;
  double shift_x = 0.0;  // s, added to the curve's times when drawn
  unsigned area = 0;     // vertical area of the time view
  unsigned x_axis = 0;   // index in the window's xy_x_curves
  float man_top = 0.0f;  // band of the Manual layout, fractions down from the area's top
  float man_bottom = 1.0f;
  std::optional<unsigned> best_fit;  // degree of the X/Y least-squares polynomial
  bool hidden = false;

  // Absent: the channel's raw values are displayed as they are. Never changed once made, so
  // that curves showing the same values hold one list between them.
  std::shared_ptr<const DisplayedValues> display_values;
  double full_min = 0.0;  // finite range of the displayed values; (0, 1) when there is none
  double full_max = 1.0;
  double mean = 0.0;
  std::optional<double> flat_value;  // set when every finite displayed value is this one
  unsigned fit_degree = 0;
  std::optional<std::vector<double>> fit_coeffs;  // cleared whenever the values are recomputed
  std::optional<FitXKey> fit_x;                   // the X curve of fit_coeffs

  // Bumped by every refresh of the displayed values; the caches built from them carry it.
  std::uint64_t data_version = 0;
  BorrowCell<DecimationCache> decimation;
};

}  // namespace vexo
