#pragma once
// The formula functions that read a whole series rather than one sample: derivative,
// integral, the aggregates over the capture and the signal functions. Each takes the series
// already on the time base (one value per time).

#include <span>
#include <vector>

#include "analysis/formula_expr.h"
#include "base/samples.h"

namespace vexo {

// deriv and integ: a series as long as the values.
Samples formula_deriv(std::span<const double> times, std::span<const double> x);
Samples formula_integ(std::span<const double> times, std::span<const double> x);

// chavg, chmin, chmax, chstd over the finite values; any other Func1 gives NaN.
double formula_aggregate(Func1 fn, std::span<const double> x);

// lag, lead, mavg, lp, hp with the parameter already read (seconds or hertz). A parameter
// that is not a finite positive number gives the signal unchanged. Any other Func2 gives the
// signal unchanged too.
Samples formula_signal(Func2 fn, std::span<const double> times, Samples x, double parameter);

// The parameter a series stands for: its first finite element, or NaN.
double first_finite(std::span<const double> x);

}  // namespace vexo
