#pragma once
// The element operations of formulas, applied over a run of samples at once. A run is a block
// of a few thousand samples, so that the temporaries of a formula stay in the cache; an
// operand is either such a run or one number broadcast over it.

#include <cstddef>
#include <cstdint>

#include "analysis/formula_expr.h"

namespace vexo {

enum class ElemOp : std::uint8_t {
  // Two operands.
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Pow,
  Less,
  LessEq,
  Greater,
  GreaterEq,
  Equal,
  NotEqual,
  And,
  Or,
  Atan2,
  Min,
  Max,
  // One operand.
  Square,
  Negate,
  Not,
  Abs,
  Sqrt,
  Sin,
  Cos,
  Tan,
  Asin,
  Acos,
  Atan,
  Exp,
  Ln,
  Log10,
  Floor,
  Ceil,
  Round,
  Sign,
  Deg,
  Rad,
  Copy,
  // Three operands.
  Clamp,
  If
};

inline constexpr int elem_op_arity(ElemOp op) {
  if (op <= ElemOp::Max) return 2;
  if (op <= ElemOp::Copy) return 1;
  return 3;
}

// The element operation of a binary operator, of a two-argument function that broadcasts
// (atan2, pow, min, max) and of an element-wise one-argument function.
ElemOp elem_op_of(BinaryOp op);
bool is_elementwise(Func1 fn);
ElemOp elem_op_of(Func1 fn);
bool is_elementwise(Func2 fn);
ElemOp elem_op_of(Func2 fn);

// One operand of a run: `data` points at the run's first sample, or is null for the number
// `value` repeated.
struct ElemArg {
  const double* data = nullptr;
  double value = 0.0;
};

// out[i] = op(a[i], b[i], c[i]) for i < count, with the operands the operation does not take
// ignored. `out` must not overlap any operand's run.
void run_elem_op(ElemOp op, double* out, ElemArg a, ElemArg b, ElemArg c, std::size_t count);

// The operation on single numbers, for the parts of a formula that are numbers throughout.
double elem_op_scalar(ElemOp op, double a, double b = 0.0, double c = 0.0);

}  // namespace vexo
