#include "analysis/formula_eval.h"

#include <cmath>

namespace vexo {

FormulaValue eval_formula(const FormulaExpr&, const EvalContext&) {
  return FormulaScalar{std::nan("")};
}

std::vector<double> value_to_series(FormulaValue value, std::size_t n) {
  if (auto* s = std::get_if<FormulaScalar>(&value)) return std::vector<double>(n, s->value);
  auto& v = std::get<FormulaSeries>(value).values;
  v.resize(n, std::nan(""));
  return std::move(v);
}

Result<void> check_formula_resources(const FormulaExpr&, std::size_t) { return Ok(); }

}  // namespace vexo
