#pragma once
// A formula compiled for one evaluation context: the whole-series functions are evaluated
// first into arrays of their own, the numbers folded, and the element-wise rest becomes a
// short list of operations over registers of one block each. Running the list block after
// block keeps every temporary in the cache, and the blocks are shared among threads.
//
//   FormulaProgram p = compile_formula(root, ctx);  // runs deriv, lp, chavg… now
//   if (p.scalar) …                                  // the formula is one number
//   else run_formula_program(p, ctx, out.data(), p.length);

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/formula_eval.h"
#include "analysis/formula_kernels.h"

namespace vexo {

// Samples per block: a few registers of this size fit in the second-level cache.
inline constexpr std::size_t kFormulaBlock = 2048;

// Where an operation reads one operand: a number, a stored series (a source, the time base or
// a whole-series result) or a register.
struct ProgramArg {
  enum class Kind : std::uint8_t { Number, Stored, Register };
  Kind kind = Kind::Number;
  double value = 0.0;
  const double* data = nullptr;
  std::uint32_t reg = 0;
  std::size_t length = 0;  // samples of a series operand
};

// out = op(args) over the first `length` samples of each block; the samples of the block
// beyond `length` become NaN, which is how a short series is padded where a conditional
// needs every time of the base.
struct ProgramStep {
  ElemOp op = ElemOp::Copy;
  std::uint32_t out = 0;
  ProgramArg args[3];
  std::size_t length = 0;
};

struct FormulaProgram {
  std::vector<Samples> stored;  // whole-series results the steps read
  std::vector<ProgramStep> steps;
  std::uint32_t registers = 0;
  bool scalar = false;
  double value = 0.0;      // when scalar
  ProgramArg result;       // when not: a stored series, or the last step's register
  std::size_t length = 0;  // samples of the result when not scalar
};

FormulaProgram compile_formula(const FormulaExpr& root, const EvalContext& ctx);

// Writes the first `count` samples of the (series) result to out[0, count); count must not
// exceed program.length.
void run_formula_program(const FormulaProgram& program, const EvalContext& ctx, double* out,
                         std::size_t count);

// The value of a subtree brought onto the time base (value_to_series of its value), written
// without a zero-filled array first.
Samples eval_formula_on_base(const FormulaExpr& node, const EvalContext& ctx);

}  // namespace vexo
