#include "analysis/formula_kernels.h"

#include <cmath>
#include <limits>

#include "analysis/formula_vector_math.h"
#include "base/numbers.h"

namespace vexo {
namespace {

// A comparison or a logical operator gives NaN when either side is missing, so a test on a
// missing sample stays missing instead of reading as false.
inline bool either_nan(double a, double b) {
  return a != a || b != b;
}
inline double truth(bool b) {
  return b ? 1.0 : 0.0;
}
// Bounds known not to be NaN; a high bound below the low one makes the result the low bound.
inline double clamp_of(double x, double low, double high) {
  const double up = x > low ? x : low;
  const double top = high > low ? high : low;
  return up < top ? up : top;
}

// The element operations. Written without library calls where that is exact, so that the
// compiler turns the loops below into vector code. The maths functions with vector forms
// (formula_vector_math.h) reach libm here only in a build without them.
template <ElemOp Op>
struct Elem;
#define VEXO_ELEM(op, expr)                                               \
  template <>                                                             \
  struct Elem<ElemOp::op> {                                               \
    static double f([[maybe_unused]] double a, [[maybe_unused]] double b, \
                    [[maybe_unused]] double c) {                          \
      return expr;                                                        \
    }                                                                     \
  };
VEXO_ELEM(Add, a + b)
VEXO_ELEM(Sub, a - b)
VEXO_ELEM(Mul, a* b)
VEXO_ELEM(Div, a / b)
VEXO_ELEM(Mod, std::fmod(a, b))  // a zero divisor gives NaN, the sign is the dividend's
VEXO_ELEM(Pow, std::pow(a, b))
VEXO_ELEM(Less, either_nan(a, b) ? kNaN : truth(a < b))
VEXO_ELEM(LessEq, either_nan(a, b) ? kNaN : truth(a <= b))
VEXO_ELEM(Greater, either_nan(a, b) ? kNaN : truth(a > b))
VEXO_ELEM(GreaterEq, either_nan(a, b) ? kNaN : truth(a >= b))
VEXO_ELEM(Equal, either_nan(a, b) ? kNaN : truth(a == b))
VEXO_ELEM(NotEqual, either_nan(a, b) ? kNaN : truth(a != b))
VEXO_ELEM(And, either_nan(a, b) ? kNaN : truth(a != 0.0 && b != 0.0))
VEXO_ELEM(Or, either_nan(a, b) ? kNaN : truth(a != 0.0 || b != 0.0))
VEXO_ELEM(Atan2, std::atan2(a, b))
// One missing side gives the other; both missing give NaN.
VEXO_ELEM(Min, (b != b || a < b) ? a : b)
VEXO_ELEM(Max, (b != b || a > b) ? a : b)
VEXO_ELEM(Square, a* a)
VEXO_ELEM(Negate, -a)
VEXO_ELEM(Not, a != a ? a : truth(a == 0.0))
VEXO_ELEM(Abs, std::fabs(a))
VEXO_ELEM(Sqrt, std::sqrt(a))
VEXO_ELEM(Sin, std::sin(a))
VEXO_ELEM(Cos, std::cos(a))
VEXO_ELEM(Tan, std::tan(a))
VEXO_ELEM(Asin, std::asin(a))
VEXO_ELEM(Acos, std::acos(a))
VEXO_ELEM(Atan, std::atan(a))
VEXO_ELEM(Exp, std::exp(a))
VEXO_ELEM(Ln, std::log(a))
VEXO_ELEM(Log10, std::log10(a))
VEXO_ELEM(Floor, std::floor(a))
VEXO_ELEM(Ceil, std::ceil(a))
VEXO_ELEM(Round, std::round(a))  // halves away from zero
VEXO_ELEM(Sign, a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : (a == 0.0 ? 0.0 : kNaN)))
VEXO_ELEM(Deg, a * 57.29577951308232)
VEXO_ELEM(Rad, a * 0.017453292519943295)
VEXO_ELEM(Copy, a)
VEXO_ELEM(Clamp, (a != a || b != b || c != c) ? kNaN : clamp_of(a, b, c))
VEXO_ELEM(If, a != a ? kNaN : (a != 0.0 ? b : c))
#undef VEXO_ELEM

// One loop per mix of runs and broadcast numbers, so that no test is left inside the loop.
template <ElemOp Op, bool A, bool B, bool C>
void elem_loop(double* __restrict out, ElemArg a, ElemArg b, ElemArg c, std::size_t n) {
  const double* __restrict pa = a.data;
  const double* __restrict pb = b.data;
  const double* __restrict pc = c.data;
  const double va = a.value, vb = b.value, vc = c.value;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = Elem<Op>::f(A ? pa[i] : va, B ? pb[i] : vb, C ? pc[i] : vc);
  }
}

template <ElemOp Op>
void elem_run(double* out, ElemArg a, ElemArg b, ElemArg c, std::size_t n) {
  constexpr int arity = elem_op_arity(Op);
  const bool sa = a.data != nullptr;
  const bool sb = arity >= 2 && b.data != nullptr;
  const bool sc = arity >= 3 && c.data != nullptr;
  if constexpr (arity == 1) {
    if (sa) return elem_loop<Op, true, false, false>(out, a, b, c, n);
    return elem_loop<Op, false, false, false>(out, a, b, c, n);
  } else if constexpr (arity == 2) {
    if (sa && sb) return elem_loop<Op, true, true, false>(out, a, b, c, n);
    if (sa) return elem_loop<Op, true, false, false>(out, a, b, c, n);
    if (sb) return elem_loop<Op, false, true, false>(out, a, b, c, n);
    return elem_loop<Op, false, false, false>(out, a, b, c, n);
  } else {
    // The three-operand operations are rare enough that the broadcast cases share a loop.
    if (sa && sb && sc) return elem_loop<Op, true, true, true>(out, a, b, c, n);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] =
          Elem<Op>::f(sa ? a.data[i] : a.value, sb ? b.data[i] : b.value, sc ? c.data[i] : c.value);
    }
  }
}

}  // namespace

ElemOp elem_op_of(BinaryOp op) {
  switch (op) {
    case BinaryOp::Or:
      return ElemOp::Or;
    case BinaryOp::And:
      return ElemOp::And;
    case BinaryOp::Less:
      return ElemOp::Less;
    case BinaryOp::LessEq:
      return ElemOp::LessEq;
    case BinaryOp::Greater:
      return ElemOp::Greater;
    case BinaryOp::GreaterEq:
      return ElemOp::GreaterEq;
    case BinaryOp::Equal:
      return ElemOp::Equal;
    case BinaryOp::NotEqual:
      return ElemOp::NotEqual;
    case BinaryOp::Add:
      return ElemOp::Add;
    case BinaryOp::Sub:
      return ElemOp::Sub;
    case BinaryOp::Mul:
      return ElemOp::Mul;
    case BinaryOp::Div:
      return ElemOp::Div;
    case BinaryOp::Mod:
      return ElemOp::Mod;
    case BinaryOp::Pow:
      return ElemOp::Pow;
  }
  return ElemOp::Add;
}

bool is_elementwise(Func1 fn) {
  return fn < Func1::Deriv;
}

ElemOp elem_op_of(Func1 fn) {
  switch (fn) {
    case Func1::Abs:
      return ElemOp::Abs;
    case Func1::Sqrt:
      return ElemOp::Sqrt;
    case Func1::Sin:
      return ElemOp::Sin;
    case Func1::Cos:
      return ElemOp::Cos;
    case Func1::Tan:
      return ElemOp::Tan;
    case Func1::Asin:
      return ElemOp::Asin;
    case Func1::Acos:
      return ElemOp::Acos;
    case Func1::Atan:
      return ElemOp::Atan;
    case Func1::Exp:
      return ElemOp::Exp;
    case Func1::Ln:
      return ElemOp::Ln;
    case Func1::Log:
    case Func1::Log10:
      return ElemOp::Log10;
    case Func1::Floor:
      return ElemOp::Floor;
    case Func1::Ceil:
      return ElemOp::Ceil;
    case Func1::Round:
      return ElemOp::Round;
    case Func1::Sign:
      return ElemOp::Sign;
    case Func1::Deg:
      return ElemOp::Deg;
    case Func1::Rad:
      return ElemOp::Rad;
    default:
      return ElemOp::Copy;  // whole-series functions have no element operation
  }
}

bool is_elementwise(Func2 fn) {
  return fn <= Func2::Max;
}

ElemOp elem_op_of(Func2 fn) {
  switch (fn) {
    case Func2::Atan2:
      return ElemOp::Atan2;
    case Func2::Pow:
      return ElemOp::Pow;
    case Func2::Min:
      return ElemOp::Min;
    case Func2::Max:
      return ElemOp::Max;
    default:
      return ElemOp::Copy;  // signal functions have no element operation
  }
}

void run_elem_op(ElemOp op, double* out, ElemArg a, ElemArg b, ElemArg c, std::size_t count) {
  if (a.data != nullptr && has_vector_form(op) &&
      run_vector_math(best_vector_isa(), op, out, a.data, count)) {
    return;
  }
  switch (op) {
#define VEXO_CASE(name) \
  case ElemOp::name:    \
    return elem_run<ElemOp::name>(out, a, b, c, count);
    VEXO_CASE(Add)
    VEXO_CASE(Sub)
    VEXO_CASE(Mul) VEXO_CASE(Div) VEXO_CASE(Mod) VEXO_CASE(Pow) VEXO_CASE(Less) VEXO_CASE(LessEq)
        VEXO_CASE(Greater) VEXO_CASE(GreaterEq) VEXO_CASE(Equal) VEXO_CASE(NotEqual) VEXO_CASE(And)
            VEXO_CASE(Or) VEXO_CASE(Atan2) VEXO_CASE(Min) VEXO_CASE(Max) VEXO_CASE(Square)
                VEXO_CASE(Negate) VEXO_CASE(Not) VEXO_CASE(Abs) VEXO_CASE(Sqrt) VEXO_CASE(Sin)
                    VEXO_CASE(Cos) VEXO_CASE(Tan) VEXO_CASE(Asin) VEXO_CASE(Acos) VEXO_CASE(Atan)
                        VEXO_CASE(Exp) VEXO_CASE(Ln) VEXO_CASE(Log10) VEXO_CASE(Floor)
                            VEXO_CASE(Ceil) VEXO_CASE(Round) VEXO_CASE(Sign) VEXO_CASE(Deg)
                                VEXO_CASE(Rad) VEXO_CASE(Copy) VEXO_CASE(Clamp) VEXO_CASE(If)
#undef VEXO_CASE
  }
}

// As runs of one sample, so that a number folded gives what the same number in a series gives.
double elem_op_scalar(ElemOp op, double a, double b, double c) {
  double out = 0.0;
  run_elem_op(op, &out, ElemArg{&a}, ElemArg{&b}, ElemArg{&c}, 1);
  return out;
}

}  // namespace vexo
