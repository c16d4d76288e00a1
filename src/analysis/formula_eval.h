#pragma once
// Evaluates a parsed formula over a whole time base at once. A node's value is a series on
// the time base or a single number; operators broadcast the two kinds. Evaluation has no
// error path: a wrong domain gives NaN or an infinity in the samples it touches.

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

#include "analysis/formula_expr.h"
#include "base/result.h"
#include "base/samples.h"

namespace vexo {

struct FormulaSeries {
  Samples values;
};
struct FormulaScalar {
  double value = 0.0;
};
using FormulaValue = std::variant<FormulaSeries, FormulaScalar>;

// The series of one referenced channel, calibrated, filtered and already on the master time
// base.
struct EvalSource {
  std::size_t channel = 0;
  Samples values;
};

struct EvalContext {
  std::span<const double> times;  // the master time base, ascending
  std::vector<EvalSource> sources;
  std::size_t threads = 0;  // most threads the evaluation may use; 0: one per core
};

// The value of the tree in the context. An index absent from the sources reads as an empty
// series.
FormulaValue eval_formula(const FormulaExpr& root, const EvalContext& ctx);

// The value of the tree brought onto the time base (value_to_series with n the length of the
// time base), written into `out`: its memory is reused when it already holds n values, so
// that a channel computed again costs no fresh pages.
void eval_formula_into(const FormulaExpr& root, const EvalContext& ctx, Samples& out);

// A scalar repeated n times, or a series cut to n values or padded with NaN up to n.
Samples value_to_series(FormulaValue value, std::size_t n);

// Refuses, with the text the user reads, a formula whose evaluation over n samples would
// need more memory than the machine can be asked for; checked before evaluating.
Result<void> check_formula_resources(const FormulaExpr& root, std::size_t n);

// The bytes that evaluation would hold at its worst moment, an upper bound; saturates rather
// than overflows.
std::size_t formula_memory_bytes(const FormulaExpr& root, std::size_t n);

}  // namespace vexo
