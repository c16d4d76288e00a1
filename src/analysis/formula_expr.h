#pragma once
// The expression tree of a formula channel. A tree is parsed against one dataset: its channel
// references are indices into that dataset's channel table, valid while the table keeps its
// order. Every node owns its children; the parser bounds the depth, so recursive walks and the
// recursive destruction stay within a known stack.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

namespace vexo {

enum class BinaryOp : std::uint8_t {
  Or, And, Less, LessEq, Greater, GreaterEq, Equal, NotEqual, Add, Sub, Mul, Div, Mod, Pow
};

// The one-argument functions, in the order of the language's table.
enum class Func1 : std::uint8_t {
  Abs, Sqrt, Sin, Cos, Tan, Asin, Acos, Atan, Exp, Ln, Log, Log10, Floor, Ceil, Round, Sign,
  Deg, Rad, Deriv, Integ, Chavg, Chmin, Chmax, Chstd
};
inline constexpr std::size_t kFunc1Count = 24;

// The two-argument functions, in the order of the language's table.
enum class Func2 : std::uint8_t { Atan2, Pow, Min, Max, Lag, Lead, Mavg, Lp, Hp };
inline constexpr std::size_t kFunc2Count = 9;

// The operator's spelling ("||", "<=", "^"…) and the functions' canonical lower-case names.
std::string_view binary_op_text(BinaryOp op);
std::string_view func1_name(Func1 fn);
std::string_view func2_name(Func2 fn);

struct FormulaExpr;
using FormulaExprPtr = std::unique_ptr<FormulaExpr>;

struct ExprNumber {
  double value = 0.0;
};
struct ExprTime {};
struct ExprChannelRef {
  std::size_t channel = 0;
};
struct ExprBinary {
  BinaryOp op = BinaryOp::Add;
  FormulaExprPtr left, right;
};
struct ExprNegate {
  FormulaExprPtr operand;
};
struct ExprNot {
  FormulaExprPtr operand;
};
struct ExprCall1 {
  Func1 fn = Func1::Abs;
  FormulaExprPtr arg;
};
struct ExprCall2 {
  Func2 fn = Func2::Pow;
  FormulaExprPtr first, second;
};
struct ExprClamp {
  FormulaExprPtr x, low, high;
};
struct ExprIf {
  FormulaExprPtr condition, then_value, else_value;
};

struct FormulaExpr {
  std::variant<ExprNumber, ExprTime, ExprChannelRef, ExprBinary, ExprNegate, ExprNot, ExprCall1,
               ExprCall2, ExprClamp, ExprIf>
      node;
};

// A successful parse: the tree and the channels it references, each once, in the order of
// their first appearance in the text.
struct ParsedFormula {
  FormulaExprPtr root;
  std::vector<std::size_t> referenced;
};

}  // namespace vexo
