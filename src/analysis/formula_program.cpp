#include "analysis/formula_program.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "analysis/formula_series_functions.h"
#include "base/numbers.h"
#include "base/parallel_for.h"
#include "data/dataset.h"

namespace vexo {
namespace {

// What an empty series points at, so that a stored operand is never taken for a number.
constexpr double kNoSample = 0.0;

ProgramArg number_arg(double v) {
  ProgramArg a;
  a.value = v;
  return a;
}

ProgramArg stored_arg(const double* data, std::size_t length) {
  ProgramArg a;
  a.kind = ProgramArg::Kind::Stored;
  a.data = length == 0 ? &kNoSample : data;
  a.length = length;
  return a;
}

bool is_series(const ProgramArg& a) {
  return a.kind != ProgramArg::Kind::Number;
}

// Compiles one tree; the recursion follows the tree, whose depth the parser bounds.
class Compiler {
 public:
  Compiler(const EvalContext& ctx, FormulaProgram& p) : ctx_(ctx), p_(p) {}

  ProgramArg compile(const FormulaExpr& e) {
    return std::visit([&](const auto& node) { return compile_node(node); }, e.node);
  }

 private:
  std::size_t base_length() const { return ctx_.times.size(); }

  ProgramArg compile_node(const ExprNumber& n) { return number_arg(n.value); }
  ProgramArg compile_node(const ExprTime&) {
    return stored_arg(ctx_.times.data(), ctx_.times.size());
  }
  ProgramArg compile_node(const ExprChannelRef& r) {
    for (const EvalSource& s : ctx_.sources) {
      if (s.channel == r.channel) return stored_arg(s.values.data(), s.values.size());
    }
    return stored_arg(nullptr, 0);  // an index the context lacks reads as an empty series
  }
  ProgramArg compile_node(const ExprBinary& b) {
    ProgramArg l = compile(*b.left);
    ProgramArg r = compile(*b.right);
    // x^2 as x·x: exact, where pow may be half an ulp off, and far cheaper.
    if (b.op == BinaryOp::Pow && !is_series(r) && r.value == 2.0) {
      return element(ElemOp::Square, {l});
    }
    return element(elem_op_of(b.op), {l, r});
  }
  ProgramArg compile_node(const ExprNegate& n) {
    return element(ElemOp::Negate, {compile(*n.operand)});
  }
  ProgramArg compile_node(const ExprNot& n) { return element(ElemOp::Not, {compile(*n.operand)}); }
  ProgramArg compile_node(const ExprCall1& c) {
    if (is_elementwise(c.fn)) return element(elem_op_of(c.fn), {compile(*c.arg)});
    Samples x = eval_formula_on_base(*c.arg, ctx_);
    switch (c.fn) {
      case Func1::Deriv:
        return store(formula_deriv(ctx_.times, x));
      case Func1::Integ:
        return store(formula_integ(ctx_.times, x));
      default:
        return number_arg(formula_aggregate(c.fn, x));
    }
  }
  ProgramArg compile_node(const ExprCall2& c) {
    if (is_elementwise(c.fn)) {
      ProgramArg a = compile(*c.first);
      ProgramArg b = compile(*c.second);
      return element(elem_op_of(c.fn), {a, b});
    }
    // The parameter first: its arrays are gone before the signal's are made.
    const double parameter = std::visit(
        [](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, FormulaScalar>) {
            return v.value;
          } else {
            return first_finite(v.values);
          }
        },
        eval_formula(*c.second, ctx_));
    return store(formula_signal(c.fn, ctx_.times, eval_formula_on_base(*c.first, ctx_), parameter));
  }
  ProgramArg compile_node(const ExprClamp& c) {
    ProgramArg x = compile(*c.x);
    ProgramArg low = compile(*c.low);
    ProgramArg high = compile(*c.high);
    return conditional(ElemOp::Clamp, {x, low, high});
  }
  ProgramArg compile_node(const ExprIf& c) {
    ProgramArg cond = compile(*c.condition);
    ProgramArg then_value = compile(*c.then_value);
    ProgramArg else_value = compile(*c.else_value);
    return conditional(ElemOp::If, {cond, then_value, else_value});
  }

  ProgramArg store(Samples values) {
    p_.stored.push_back(std::move(values));
    return stored_arg(p_.stored.back().data(), p_.stored.back().size());
  }

  // An operation of one or two operands: a number when they all are, else a series as long as
  // the shortest series operand.
  ProgramArg element(ElemOp op, std::initializer_list<ProgramArg> args) {
    ProgramStep step;
    step.op = op;
    std::size_t length = std::numeric_limits<std::size_t>::max();
    bool any_series = false;
    std::size_t k = 0;
    for (const ProgramArg& a : args) {
      step.args[k++] = a;
      if (is_series(a)) {
        any_series = true;
        length = std::min(length, a.length);
      }
    }
    if (!any_series) {
      return number_arg(
          elem_op_scalar(op, step.args[0].value, step.args[1].value, step.args[2].value));
    }
    step.length = length;
    return emit(step);
  }

  // clamp and if: a series of every time of the base as soon as one operand is a series, the
  // short operands padded with NaN.
  ProgramArg conditional(ElemOp op, std::initializer_list<ProgramArg> args) {
    ProgramStep step;
    step.op = op;
    bool any_series = false;
    std::size_t k = 0;
    for (ProgramArg a : args) {
      if (is_series(a)) {
        any_series = true;
        // A stored series holds nothing past its end; a copy of it in a register is padded.
        if (a.kind == ProgramArg::Kind::Stored && a.length < base_length()) {
          ProgramStep pad;
          pad.op = ElemOp::Copy;
          pad.args[0] = a;
          pad.length = a.length;
          a = emit(pad);
        }
      }
      step.args[k++] = a;
    }
    if (!any_series) {
      return number_arg(
          elem_op_scalar(op, step.args[0].value, step.args[1].value, step.args[2].value));
    }
    step.length = base_length();
    return emit(step);
  }

  // The step writes a register of its own, distinct from its operands', so that the loops run
  // over memory that does not overlap; the operands' registers are free after it.
  ProgramArg emit(ProgramStep step) {
    step.out = take_register();
    for (const ProgramArg& a : step.args) {
      if (a.kind == ProgramArg::Kind::Register) free_.push_back(a.reg);
    }
    p_.steps.push_back(step);
    ProgramArg out;
    out.kind = ProgramArg::Kind::Register;
    out.reg = step.out;
    out.length = step.length;
    return out;
  }

  std::uint32_t take_register() {
    if (free_.empty()) return p_.registers++;
    const std::uint32_t r = free_.back();
    free_.pop_back();
    return r;
  }

  const EvalContext& ctx_;
  FormulaProgram& p_;
  std::vector<std::uint32_t> free_;
};

ElemArg block_arg(const ProgramArg& a, const double* registers, std::size_t begin) {
  switch (a.kind) {
    case ProgramArg::Kind::Number:
      return ElemArg{nullptr, a.value};
    case ProgramArg::Kind::Stored:
      return ElemArg{a.data + begin, 0.0};
    case ProgramArg::Kind::Register:
      return ElemArg{registers + std::size_t{a.reg} * kFormulaBlock, 0.0};
  }
  return {};
}

// The samples [begin, end) of the result, the last step writing straight into `out`.
void run_block(const FormulaProgram& p, double* registers, double* out, std::size_t begin,
               std::size_t end) {
  const std::size_t size = end - begin;
  for (std::size_t s = 0; s < p.steps.size(); ++s) {
    const ProgramStep& step = p.steps[s];
    double* target =
        s + 1 == p.steps.size() ? out + begin : registers + std::size_t{step.out} * kFormulaBlock;
    const std::size_t valid = step.length > begin ? std::min(step.length - begin, size) : 0;
    if (valid > 0) {
      run_elem_op(step.op, target, block_arg(step.args[0], registers, begin),
                  block_arg(step.args[1], registers, begin),
                  block_arg(step.args[2], registers, begin), valid);
    }
    std::fill(target + valid, target + size, kNaN);
  }
}

// Neighbouring blocks given to one thread at a time: each thread then walks memory in order,
// which the prefetchers follow, and alone first touches the large pages of a fresh result
// (threads meeting on one page wait while the kernel clears it); yet there are tasks enough
// for every thread to stay busy to the end.
struct BlockTasks {
  std::size_t tasks = 0;
  std::size_t per_task = 1;
};

BlockTasks block_tasks(std::size_t blocks, std::size_t threads) {
  constexpr std::size_t kMostPerTask = 64;  // 1 MB of each series
  constexpr std::size_t kTasksPerWorker = 8;
  const std::size_t workers = std::max<std::size_t>(parallel_workers(blocks, threads), 1);
  const std::size_t per =
      std::clamp<std::size_t>(blocks / (workers * kTasksPerWorker), 1, kMostPerTask);
  return {(blocks + per - 1) / per, per};
}

}  // namespace

FormulaProgram compile_formula(const FormulaExpr& root, const EvalContext& ctx) {
  FormulaProgram p;
  ProgramArg result = Compiler(ctx, p).compile(root);
  if (!is_series(result)) {
    p.scalar = true;
    p.value = result.value;
    p.steps.clear();
    return p;
  }
  p.result = result;
  p.length = result.length;
  return p;
}

void run_formula_program(const FormulaProgram& p, const EvalContext& ctx, double* out,
                         std::size_t count) {
  if (count == 0) return;
  const std::size_t blocks = (count + kFormulaBlock - 1) / kFormulaBlock;
  const BlockTasks split = block_tasks(blocks, ctx.threads);
  const std::size_t per_task = split.per_task * kFormulaBlock;
  if (p.result.kind == ProgramArg::Kind::Stored) {
    // A formula that is a single series: a copy, spread over the threads too.
    const double* from = p.result.data;
    auto copied = parallel_for(
        split.tasks,
        [&](std::size_t t) {
          const std::size_t begin = t * per_task;
          const std::size_t end = std::min(count, begin + per_task);
          std::copy(from + begin, from + end, out + begin);
        },
        ctx.threads);
    if (!copied) throw std::bad_alloc();
    return;
  }
  // Each worker's registers are made by the worker, so that their pages are its own.
  std::vector<std::vector<double>> registers(parallel_workers(split.tasks, ctx.threads));
  const std::size_t per_worker = std::size_t{p.registers} * kFormulaBlock;
  auto done = parallel_for(
      split.tasks,
      [&](std::size_t t, std::size_t worker) {
        std::vector<double>& mine = registers[worker];
        if (mine.size() != per_worker) mine.resize(per_worker);
        const std::size_t end = std::min(count, (t + 1) * per_task);
        for (std::size_t begin = t * per_task; begin < end; begin += kFormulaBlock) {
          run_block(p, mine.data(), out, begin, std::min(end, begin + kFormulaBlock));
        }
      },
      ctx.threads);
  // The evaluation has no error path of its own: only memory can run out, which ends the
  // program like any other allocation failure.
  if (!done) throw std::bad_alloc();
}

Samples eval_formula_on_base(const FormulaExpr& node, const EvalContext& ctx) {
  const std::size_t n = ctx.times.size();
  const FormulaProgram p = compile_formula(node, ctx);
  if (p.scalar) return Samples(n, p.value);
  // Left unwritten: the workers write every sample, each page's first touch (the kernel
  // clearing it) on the worker that writes it.
  Samples out = fresh_samples(n);
  const std::size_t count = std::min(n, p.length);
  run_formula_program(p, ctx, out.data(), count);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), kNaN);
  return out;
}

}  // namespace vexo
