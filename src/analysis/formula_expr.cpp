/*
 * Gives operators and functions their text by using the enum value as an index into a constant
 * table.
 */
#include "analysis/formula_expr.h"

#include <array>

namespace vexo {

namespace {
// Entries must stay in the order of `BinaryOp`; swapping two would still compile and return the
// wrong spelling.
constexpr std::array<std::string_view, 14> kBinaryOpTexts = {
    "||", "&&", "<", "<=", ">", ">=", "==", "!=", "+", "-", "*", "/", "%", "^"};
// Follows the order of `Func1`. A missing name would compile too, leaving an empty text at the
// end.
constexpr std::array<std::string_view, kFunc1Count> kFunc1Names = {
    "abs", "sqrt",  "sin",   "cos",   "tan",   "asin",  "acos",  "atan",
    "exp", "ln",    "log",   "log10", "floor", "ceil",  "round", "sign",
    "deg", "rad",   "deriv", "integ", "chavg", "chmin", "chmax", "chstd"};
constexpr std::array<std::string_view, kFunc2Count> kFunc2Names = {
    "atan2", "pow", "min", "max", "lag", "lead", "mavg", "lp", "hp"};
}  // namespace

std::string_view binary_op_text(BinaryOp op) { return kBinaryOpTexts[static_cast<std::size_t>(op)]; }
std::string_view func1_name(Func1 fn) { return kFunc1Names[static_cast<std::size_t>(fn)]; }
std::string_view func2_name(Func2 fn) { return kFunc2Names[static_cast<std::size_t>(fn)]; }

}  // namespace vexo
