#pragma once
// What the instrument views (G-G diagram, bars, gauges, values) and the spectral views read
// of a curve: its samples, its value at the cursor, the range of a bar or dial, and the
// number texts they paint. Recomputed every frame; nothing here keeps state.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "data/dataset.h"
#include "plot_model/common/plot_curve.h"

namespace vexo {

// A curve's time stamps and values, as it shows them: the channel's own time base (else the
// session's) and the curve's displayed values (else the channel's raw values). A curve whose
// channel is gone keeps its displayed values, if any, on the session's time base. The two
// lists are not cut to a common length: readers check every index against both.
struct CurveSamples {
  std::span<const double> times;
  std::span<const double> values;
};
CurveSamples curve_samples(const PlotCurve& curve, const Dataset& session);

// The value at the sample nearest to t (a tie takes the earlier one; before the first stamp
// the first, after the last the last), or NaN when there is none (see time_readout.h for the
// index and the rule on plain lists).
double value_near(const CurveSamples& samples, double t);

// The curve's value at the cursor: the sample nearest to cursor − shift_x; NaN when none.
double value_at_cursor(const PlotCurve& curve, const Dataset& session, double cursor);

// The range a bar or a dial spans: the curve's fixed bounds, else its finite range. A flat
// curve (every finite value equal) is centred on its value, ± max(5 % of it, 0.5), rather than
// on the (0, 1) the curve holds when it has no range of its own; a curve without a finite
// value, or with a bound that is not finite, spans (0, 1).
std::pair<double, double> instrument_range(const PlotCurve& curve, const Dataset& session);
// The same without the fixed bounds: the curve's own finite range, a flat one centred on its
// value.
std::pair<double, double> curve_value_range(const PlotCurve& curve);

// lo ± max(5 % of |lo|, 0.5): the span given to a single value.
std::pair<double, double> padded_single_value(double v);

// Fixed notation with three decimals; "NaN" for NaN (the format alone would write "nan"),
// "inf" and "-inf" for the infinities.
std::string three_decimals(double v);
// Three decimals, or "—" for a value that is not finite.
std::string value_text(double v);
// `value_text`, a blank and the unit, trailing white space removed ("—" alone for a value that
// is not finite).
std::string value_with_unit(double v, std::string_view unit);

// The calibration unit of the curve's channel as stored; empty without calibration or channel.
std::string_view curve_unit(const PlotCurve& curve, const Dataset& session);

// Decimals of a scale whose step is `step`: 0 from 1 up, else min(−⌊log10 step⌋, 6).
int scale_decimals(double step);

}  // namespace vexo
