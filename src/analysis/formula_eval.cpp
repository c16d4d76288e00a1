#include "analysis/formula_eval.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <type_traits>

#include "analysis/formula_kernels.h"
#include "analysis/formula_program.h"
#include "base/numbers.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "data/dataset.h"
#include "i18n/i18n.h"

namespace vexo {
namespace {

// [SECTION] Memory bound
//
// The arrays an evaluation holds, counted in series of n samples as the compiler makes them:
// `peak` at the worst moment of a subtree, `held` once it is compiled (its whole-series
// results, read by the steps).
struct ArrayCount {
  std::size_t peak = 0;
  std::size_t held = 0;
};

std::size_t add_sat(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

std::size_t mul_sat(std::size_t a, std::size_t b) {
  if (a == 0 || b == 0) return 0;
  return a > std::numeric_limits<std::size_t>::max() / b ? std::numeric_limits<std::size_t>::max()
                                                         : a * b;
}

// Subtrees compiled one after the other: the later ones are made while the earlier ones'
// arrays are held.
ArrayCount in_sequence(ArrayCount first, ArrayCount second) {
  return {std::max(first.peak, add_sat(first.held, second.peak)), add_sat(first.held, second.held)};
}

class ArrayCounter {
 public:
  ArrayCount count(const FormulaExpr& e) {
    return std::visit([&](const auto& node) { return count_node(node); }, e.node);
  }
  // The whole evaluation of a subtree into its own array of n (its compiled arrays, then the
  // array written while they are held).
  ArrayCount on_base(const FormulaExpr& e) {
    const ArrayCount c = count(e);
    return {std::max(c.peak, add_sat(c.held, 1)), 1};
  }

  std::set<std::size_t> channels;
  std::size_t depth = 0;

 private:
  struct Depth {
    explicit Depth(ArrayCounter& c) : c_(c) { c_.depth = std::max(c_.depth, ++c_.at_); }
    ~Depth() { --c_.at_; }
    ArrayCounter& c_;
  };

  ArrayCount count_node(const ExprNumber&) { return {}; }
  ArrayCount count_node(const ExprTime&) { return {}; }
  ArrayCount count_node(const ExprChannelRef& r) {
    channels.insert(r.channel);
    return {};
  }
  ArrayCount count_node(const ExprBinary& b) {
    Depth d(*this);
    return in_sequence(count(*b.left), count(*b.right));
  }
  ArrayCount count_node(const ExprNegate& n) {
    Depth d(*this);
    return count(*n.operand);
  }
  ArrayCount count_node(const ExprNot& n) {
    Depth d(*this);
    return count(*n.operand);
  }
  ArrayCount count_node(const ExprCall1& c) {
    Depth d(*this);
    if (is_elementwise(c.fn)) return count(*c.arg);
    const ArrayCount x = on_base(*c.arg);
    if (c.fn == Func1::Deriv || c.fn == Func1::Integ) return {std::max<std::size_t>(x.peak, 2), 1};
    return {x.peak, 0};  // an aggregate keeps one number
  }
  ArrayCount count_node(const ExprCall2& c) {
    Depth d(*this);
    if (is_elementwise(c.fn)) return in_sequence(count(*c.first), count(*c.second));
    // The parameter goes before the signal is made; then the signal, the result and, for a
    // shift, its target times.
    const ArrayCount parameter = on_base(*c.second);
    const ArrayCount signal = on_base(*c.first);
    const std::size_t work = c.fn == Func2::Lag || c.fn == Func2::Lead ? 3 : 2;
    return {std::max({parameter.peak, signal.peak, work}), 1};
  }
  ArrayCount count_node(const ExprClamp& c) {
    Depth d(*this);
    return in_sequence(in_sequence(count(*c.x), count(*c.low)), count(*c.high));
  }
  ArrayCount count_node(const ExprIf& c) {
    Depth d(*this);
    return in_sequence(in_sequence(count(*c.condition), count(*c.then_value)),
                       count(*c.else_value));
  }

  std::size_t at_ = 1;
};

}  // namespace

// [SECTION] Evaluation

FormulaValue eval_formula(const FormulaExpr& root, const EvalContext& ctx) {
  const FormulaProgram p = compile_formula(root, ctx);
  if (p.scalar) return FormulaScalar{p.value};
  FormulaSeries s{fresh_samples(p.length)};
  run_formula_program(p, ctx, s.values.data(), p.length);
  return s;
}

void eval_formula_into(const FormulaExpr& root, const EvalContext& ctx, Samples& out) {
  const std::size_t n = ctx.times.size();
  const FormulaProgram p = compile_formula(root, ctx);
  if (out.size() != n) out = fresh_samples(n);
  if (p.scalar) {
    std::fill(out.begin(), out.end(), p.value);
    return;
  }
  const std::size_t count = std::min(n, p.length);
  run_formula_program(p, ctx, out.data(), count);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), kNaN);
}

Samples value_to_series(FormulaValue value, std::size_t n) {
  if (auto* s = std::get_if<FormulaScalar>(&value)) return Samples(n, s->value);
  auto& v = std::get<FormulaSeries>(value).values;
  v.resize(n, kNaN);
  return std::move(v);
}

std::size_t formula_memory_bytes(const FormulaExpr& root, std::size_t n) {
  ArrayCounter counter;
  const ArrayCount whole = counter.on_base(root);
  // The sources the context holds, one array each, and every thread's registers (at most
  // two per level of the tree, one block each).
  const std::size_t arrays = add_sat(whole.peak, counter.channels.size());
  const std::size_t registers =
      mul_sat(mul_sat(2 * counter.depth + 1, kFormulaBlock), platform::core_count());
  return mul_sat(add_sat(mul_sat(arrays, n), registers), sizeof(double));
}

Result<void> check_formula_resources(const FormulaExpr& root, std::size_t n) {
  const std::size_t bytes = formula_memory_bytes(root, n);
  // Half the machine: the rest is the session, the program and the other processes.
  const std::optional<std::size_t> physical = platform::physical_memory_bytes();
  const std::size_t most = physical ? *physical / 2 : std::numeric_limits<std::size_t>::max() / 2;
  if (bytes <= most) return Ok();
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::size_t mb = bytes / kMiB + (bytes % kMiB != 0 ? 1 : 0);
  return Err(fmt::format(
      fmt::runtime(translate("Formule refusée : son calcul demanderait {} Mo de mémoire",
                             "Formula refused: computing it would need {} MB of memory")),
      mb));
}

}  // namespace vexo
