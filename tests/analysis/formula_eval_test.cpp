// Formula evaluation: the element rules on numbers and on long series alike, broadcasting,
// the whole-series and signal functions, padding, threads and the memory bound.

#include "analysis/formula_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "analysis/dsp.h"
#include "i18n/i18n.h"
#include "testing/samples_compare.h"

namespace vexo {
namespace {

constexpr double kFeNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFeInf = std::numeric_limits<double>::infinity();

// Every builder below ends here. The node is taken by value and moved into a new heap expression,
// so a subtree given to a builder is spent and must be built again for a second use.
FormulaExprPtr fe_node(auto node) {
  return std::make_unique<FormulaExpr>(FormulaExpr{std::move(node)});
}
FormulaExprPtr fe_num(double v) {
  return fe_node(ExprNumber{v});
}
// The number is matched against the id stored with each source, not against its position: the
// broadcasting test uses ids 7 and 9 for its first and second source.
FormulaExprPtr fe_ch(std::size_t i) {
  return fe_node(ExprChannelRef{i});
}
FormulaExprPtr fe_time() {
  return fe_node(ExprTime{});
}
FormulaExprPtr fe_bin(BinaryOp op, FormulaExprPtr a, FormulaExprPtr b) {
  return fe_node(ExprBinary{op, std::move(a), std::move(b)});
}
FormulaExprPtr fe_call(Func1 fn, FormulaExprPtr a) {
  return fe_node(ExprCall1{fn, std::move(a)});
}
FormulaExprPtr fe_call(Func2 fn, FormulaExprPtr a, FormulaExprPtr b) {
  return fe_node(ExprCall2{fn, std::move(a), std::move(b)});
}

// Each stamp is a product rather than a running sum, so rounding does not build up along a long
// series.
std::vector<double> fe_ramp(std::size_t n, double step) {
  std::vector<double> t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i) * step;
  return t;
}

// Plain equality would reject NaN against NaN and accept -0 for 0. The sign bit tells the zeros
// apart, which the cases "-(0)" (wants -0) and "abs(-0)" (wants +0) depend on.
bool fe_same(double got, double want) {
  if (std::isnan(want)) return std::isnan(got);
  return got == want && std::signbit(got) == std::signbit(want);
}

// EXPECT records the failure but lets the test run on, so a value of the wrong kind yields NaN
// here instead of an exception from std::get.
double fe_scalar(const FormulaValue& v) {
  EXPECT_TRUE(std::holds_alternative<FormulaScalar>(v));
  return std::holds_alternative<FormulaScalar>(v) ? std::get<FormulaScalar>(v).value : kFeNaN;
}

// The reference points into the value passed in. With a temporary it lasts only to the end of the
// full expression, so callers either copy the result with auto or keep the FormulaValue in a
// variable of its own. The static empty series serves a value of the wrong kind and outlives every
// call.
const Samples& fe_series(const FormulaValue& v) {
  static const Samples none;
  EXPECT_TRUE(std::holds_alternative<FormulaSeries>(v));
  return std::holds_alternative<FormulaSeries>(v) ? std::get<FormulaSeries>(v).values : none;
}

// An element rule: an operation on up to three numbers and its result. Each case runs on
// numbers (folded) and again with every operand a series of channels longer than a block, so
// that the vector loops, their tails and the broadcast forms all meet it.
struct FeElemCase {
  const char* what;
  // The kind decides which enum op is cast back to in fe_build; kinds 3 to 6 ignore op and leave
  // it 0.
  int kind;  // 0: binary, 1: one-argument function, 2: two-argument function, 3: negate,
             // 4: not, 5: clamp, 6: if
  int op;
  // Operands the operation does not take are written as 0. They are still built and handed to
  // fe_build, which leaves them out of the tree.
  double a, b, c;
  // Compared with fe_same, so NaN and the sign of a zero are part of the expectation.
  double want;
};

// Takes all three operands whatever the kind. Those the node does not use are destroyed on return,
// so a one-argument case ends up with a tree that never mentions b or c.
FormulaExprPtr fe_build(const FeElemCase& k, FormulaExprPtr a, FormulaExprPtr b, FormulaExprPtr c) {
  switch (k.kind) {
    case 0:
      return fe_bin(static_cast<BinaryOp>(k.op), std::move(a), std::move(b));
    case 1:
      return fe_call(static_cast<Func1>(k.op), std::move(a));
    case 2:
      return fe_call(static_cast<Func2>(k.op), std::move(a), std::move(b));
    case 3:
      return fe_node(ExprNegate{std::move(a)});
    case 4:
      return fe_node(ExprNot{std::move(a)});
    case 5:
      return fe_node(ExprClamp{std::move(a), std::move(b), std::move(c)});
    default:
      return fe_node(ExprIf{std::move(a), std::move(b), std::move(c)});
  }
}

// Each macro fills two fields at once, kind and op, so that the enum a number came from and the
// enum it is cast back to cannot drift apart.
#define FE_B(op) 0, static_cast<int>(BinaryOp::op)
#define FE_F1(fn) 1, static_cast<int>(Func1::fn)
#define FE_F2(fn) 2, static_cast<int>(Func2::fn)
constexpr double kFeN = kFeNaN;  // short, for the table
const FeElemCase kFeElemCases[] = {
    {"1 + 2", FE_B(Add), 1, 2, 0, 3},
    {"0/0", FE_B(Div), 0, 0, 0, kFeN},
    {"1/0", FE_B(Div), 1, 0, 0, kFeInf},
    {"-1/0", FE_B(Div), -1, 0, 0, -kFeInf},
    {"5 % 0", FE_B(Mod), 5, 0, 0, kFeN},
    {"-7 % 3", FE_B(Mod), -7, 3, 0, -1},
    {"7 % -3", FE_B(Mod), 7, -3, 0, 1},
    {"2 ^ 10", FE_B(Pow), 2, 10, 0, 1024},
    {"-3 ^ 2", FE_B(Pow), -3, 2, 0, 9},
    {"N ^ 0", FE_B(Pow), kFeN, 0, 0, 1},
    {"1 ^ N", FE_B(Pow), 1, kFeN, 0, 1},
    {"N ^ 2", FE_B(Pow), kFeN, 2, 0, kFeN},
    {"-8 ^ 0.5", FE_B(Pow), -8, 0.5, 0, kFeN},
    {"N < 1", FE_B(Less), kFeN, 1, 0, kFeN},
    {"N == N", FE_B(Equal), kFeN, kFeN, 0, kFeN},
    {"N != 1", FE_B(NotEqual), kFeN, 1, 0, kFeN},
    {"1 >= N", FE_B(GreaterEq), 1, kFeN, 0, kFeN},
    {"2 > 1", FE_B(Greater), 2, 1, 0, 1},
    {"2 <= 1", FE_B(LessEq), 2, 1, 0, 0},
    {"-0 == 0", FE_B(Equal), -0.0, 0, 0, 1},
    {"1 && 0", FE_B(And), 1, 0, 0, 0},
    {"-2 && 0.5", FE_B(And), -2, 0.5, 0, 1},
    {"0 || 3", FE_B(Or), 0, 3, 0, 1},
    {"0 || 0", FE_B(Or), 0, 0, 0, 0},
    {"N && 0", FE_B(And), kFeN, 0, 0, kFeN},
    {"N || 1", FE_B(Or), kFeN, 1, 0, kFeN},
    {"!0", 4, 0, 0, 0, 0, 1},
    {"!5", 4, 0, 5, 0, 0, 0},
    {"!N", 4, 0, kFeN, 0, 0, kFeN},
    {"-(2)", 3, 0, 2, 0, 0, -2},
    {"-(0)", 3, 0, 0, 0, 0, -0.0},
    {"abs(-0)", FE_F1(Abs), -0.0, 0, 0, 0.0},
    {"abs(-kInf)", FE_F1(Abs), -kFeInf, 0, 0, kFeInf},
    {"sqrt(-1)", FE_F1(Sqrt), -1, 0, 0, kFeN},
    {"sqrt(16)", FE_F1(Sqrt), 16, 0, 0, 4},
    {"asin(2)", FE_F1(Asin), 2, 0, 0, kFeN},
    {"acos(1)", FE_F1(Acos), 1, 0, 0, 0},
    {"ln(0)", FE_F1(Ln), 0, 0, 0, -kFeInf},
    {"ln(-1)", FE_F1(Ln), -1, 0, 0, kFeN},
    {"ln(e)", FE_F1(Ln), 2.718281828459045, 0, 0, 1},
    {"log(100)", FE_F1(Log), 100, 0, 0, 2},
    {"log10(100)", FE_F1(Log10), 100, 0, 0, 2},
    {"exp(0)", FE_F1(Exp), 0, 0, 0, 1},
    {"floor(-2.5)", FE_F1(Floor), -2.5, 0, 0, -3},
    {"ceil(-2.5)", FE_F1(Ceil), -2.5, 0, 0, -2},
    {"round(2.5)", FE_F1(Round), 2.5, 0, 0, 3},
    {"round(-2.5)", FE_F1(Round), -2.5, 0, 0, -3},
    {"round(0.49999999999999994)", FE_F1(Round), 0.49999999999999994, 0, 0, 0},
    {"sign(-0)", FE_F1(Sign), -0.0, 0, 0, 0.0},
    {"sign(-2.5)", FE_F1(Sign), -2.5, 0, 0, -1},
    {"sign(kInf)", FE_F1(Sign), kFeInf, 0, 0, 1},
    {"sign(N)", FE_F1(Sign), kFeN, 0, 0, kFeN},
    {"deg(pi)", FE_F1(Deg), 3.141592653589793, 0, 0, 180},
    {"rad(180)", FE_F1(Rad), 180, 0, 0, 3.141592653589793},
    {"atan2(1, 0)", FE_F2(Atan2), 1, 0, 0, 1.5707963267948966},
    {"atan2(0, -1)", FE_F2(Atan2), 0, -1, 0, 3.141592653589793},
    {"pow(2, -1)", FE_F2(Pow), 2, -1, 0, 0.5},
    {"min(kFeN, 3)", FE_F2(Min), kFeN, 3, 0, 3},
    {"min(3, N)", FE_F2(Min), 3, kFeN, 0, 3},
    {"max(3, N)", FE_F2(Max), 3, kFeN, 0, 3},
    {"max(kFeN, 3)", FE_F2(Max), kFeN, 3, 0, 3},
    {"min(kFeN, N)", FE_F2(Min), kFeN, kFeN, 0, kFeN},
    {"max(-1, 4)", FE_F2(Max), -1, 4, 0, 4},
    {"clamp(5, 0, 3)", 5, 0, 5, 0, 3, 3},
    {"clamp(-1, 0, 3)", 5, 0, -1, 0, 3, 0},
    {"clamp(2, 3, 1)", 5, 0, 2, 3, 1, 3},
    {"clamp(kFeN, 0, 3)", 5, 0, kFeN, 0, 3, kFeN},
    {"clamp(1, kFeN, 3)", 5, 0, 1, kFeN, 3, kFeN},
    {"clamp(1, 0, N)", 5, 0, 1, 0, kFeN, kFeN},
    {"if(kFeN, 1, 2)", 6, 0, kFeN, 1, 2, kFeN},
    {"if(0, 1, 2)", 6, 0, 0, 1, 2, 2},
    {"if(-0.5, 1, 2)", 6, 0, -0.5, 1, 2, 1},
    {"if(1, kFeN, 2)", 6, 0, 1, kFeN, 2, kFeN},
};
#undef FE_B
#undef FE_F1
#undef FE_F2

TEST(FormulaEval, ElementRulesHoldOnNumbersAndOnEverySampleOfASeries) {
  constexpr std::size_t kLen = 5000;  // two blocks and a tail
  const std::vector<double> times = fe_ramp(kLen, 0.01);
  for (const FeElemCase& k : kFeElemCases) {
    SCOPED_TRACE(k.what);
    // With no sources, the tree holds numbers only and has to come back as a scalar.
    const EvalContext numbers{times, {}, 1};
    const FormulaValue folded =
        eval_formula(*fe_build(k, fe_num(k.a), fe_num(k.b), fe_num(k.c)), numbers);
    EXPECT_PRED2(fe_same, fe_scalar(folded), k.want);

    // Every mix of series and numbers among the operands (a scalar stays broadcast).
    for (int mask = 1; mask < 8; ++mask) {
      // Three threads here against one above, so the series runs also cover work that is split up.
      EvalContext ctx{times, {}, 3};
      const double operands[3] = {k.a, k.b, k.c};
      FormulaExprPtr args[3];
      for (int j = 0; j < 3; ++j) {
        // Bit j of the mask turns operand j into a series: mask 5 makes a and c channels and
        // leaves b a number. Mask 0 is the folded run above, so the loop starts at 1.
        if (mask & (1 << j)) {
          // The operand's position doubles as its channel id. All samples are equal, so one
          // expected value holds for the whole result.
          ctx.sources.push_back({static_cast<std::size_t>(j), Samples(kLen, operands[j])});
          args[j] = fe_ch(static_cast<std::size_t>(j));
        } else {
          args[j] = fe_num(operands[j]);
        }
      }
      const auto tree = fe_build(k, std::move(args[0]), std::move(args[1]), std::move(args[2]));
      const FormulaValue v = eval_formula(*tree, ctx);
      // An operation that does not read the series operand stays a number.
      if (std::holds_alternative<FormulaScalar>(v)) {
        // Reached for instance by "!0" with mask 2: only b is a series, and the negation never
        // reads b.
        EXPECT_PRED2(fe_same, std::get<FormulaScalar>(v).value, k.want) << "mask " << mask;
        continue;
      }
      const auto& s = fe_series(v);
      ASSERT_EQ(s.size(), kLen) << "mask " << mask;
      // Wrong samples are counted instead of checked one by one, so a broken rule gives one
      // message per mask rather than up to 5000.
      std::size_t wrong = 0;
      for (double x : s) wrong += fe_same(x, k.want) ? 0 : 1;
      EXPECT_EQ(wrong, 0u) << "mask " << mask << ", first " << s[0];
    }
  }
}

// Outside conditionals, two series meet over the shorter length and a number is repeated to the
// length of the series.
TEST(FormulaEval, BroadcastingKeepsTheLeftOperandFirstAndTheShorterLength) {
  const std::vector<double> times = fe_ramp(4, 1.0);
  EvalContext ctx{times, {}, 0};
  ctx.sources.push_back({7, {1.0, 2.0, 3.0, 4.0}});
  // Two samples against four: the difference further down has length 2, from 1 - 10 and 2 - 20.
  ctx.sources.push_back({9, {10.0, 20.0}});
  // A number meeting a number stays a number; acc_x * 2 is a series as long as acc_x.
  EXPECT_EQ(fe_scalar(eval_formula(*fe_bin(BinaryOp::Add, fe_num(1), fe_num(2)), ctx)), 3.0);
  EXPECT_EQ(fe_series(eval_formula(*fe_bin(BinaryOp::Mul, fe_ch(7), fe_num(2)), ctx)),
            (std::vector<double>{2, 4, 6, 8}));
  // Subtraction shows a swapped broadcast at once: 10 - 1 is 9, whereas the wrong order would give
  // -9.
  EXPECT_EQ(fe_series(eval_formula(*fe_bin(BinaryOp::Sub, fe_num(10), fe_ch(7)), ctx)),
            (std::vector<double>{9, 8, 7, 6}));
  EXPECT_EQ(fe_series(eval_formula(*fe_bin(BinaryOp::Sub, fe_ch(7), fe_ch(9)), ctx)),
            (std::vector<double>{-9, -18}));
  // The function form follows the same broadcast order, number first: 2 to the power 1, 2, 3 and
  // 4.
  EXPECT_EQ(fe_series(eval_formula(*fe_call(Func2::Pow, fe_num(2), fe_ch(7)), ctx)),
            (std::vector<double>{2, 4, 8, 16}));
  EXPECT_EQ(fe_series(eval_formula(*fe_time(), ctx)), times);
  // A channel the context lacks reads as an empty series, and so does what it meets.
  EXPECT_TRUE(fe_series(eval_formula(*fe_ch(3), ctx)).empty());
  EXPECT_TRUE(fe_series(eval_formula(*fe_bin(BinaryOp::Add, fe_ch(7), fe_ch(3)), ctx)).empty());
  // acc_z - chavg(acc_z): the mean stays a number.
  EXPECT_EQ(fe_series(eval_formula(
                *fe_bin(BinaryOp::Sub, fe_ch(7), fe_call(Func1::Chavg, fe_ch(7))), ctx)),
            (std::vector<double>{-1.5, -0.5, 0.5, 1.5}));
}

// Unlike plain arithmetic, if and clamp never shorten their result: each operand is first cut or
// padded to the four samples of the time base.
TEST(FormulaEval, ConditionalsBringEveryOperandOntoTheTimeBase) {
  const std::vector<double> times = fe_ramp(4, 1.0);
  EvalContext ctx{times, {}, 0};
  ctx.sources.push_back({0, {1.0, 0.0, kFeNaN, 2.0}});
  ctx.sources.push_back({1, {5.0, 6.0}});          // short: padded with NaN
  ctx.sources.push_back({2, {9, 9, 9, 9, 9, 9}});  // long: cut
  // NaN is an expected sample here, so comparing whole vectors with == would fail. The ASSERT
  // leaves only this lambda, and the checks after it still run.
  const auto same = [](const Samples& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_PRED2(fe_same, got[i], want[i]) << i;
  };
  // The condition's samples 1, 0, NaN and 2 pick the first branch, the second, neither and the
  // first again.
  same(fe_series(eval_formula(*fe_node(ExprIf{fe_ch(0), fe_num(1), fe_num(2)}), ctx)),
       {1, 2, kFeNaN, 1});
  // A constant condition selects the short branch for all four samples, so its padding shows as
  // NaN at the end.
  same(fe_series(eval_formula(*fe_node(ExprIf{fe_num(1), fe_ch(1), fe_num(2)}), ctx)),
       {5, 6, kFeNaN, kFeNaN});
  // The condition is 0, so the long channel is taken and cut to four; the short channel in the
  // branch not taken leaves no trace.
  same(fe_series(eval_formula(*fe_node(ExprIf{fe_num(0), fe_ch(1), fe_ch(2)}), ctx)), {9, 9, 9, 9});
  // The short channel is the upper bound here: 9 is limited to 5 and then 6, and where the bound
  // is padding the result is NaN rather than an unlimited 9.
  same(fe_series(eval_formula(*fe_node(ExprClamp{fe_ch(2), fe_num(0), fe_ch(1)}), ctx)),
       {5, 6, kFeNaN, kFeNaN});
  // A padded operand inside arithmetic inside a conditional.
  same(
      fe_series(eval_formula(
          *fe_node(ExprIf{fe_num(1), fe_bin(BinaryOp::Add, fe_ch(1), fe_num(1)), fe_num(0)}), ctx)),
      {6, 7, kFeNaN, kFeNaN});
  // A missing channel as a branch is NaN wherever it is taken, not a shorter result.
  same(fe_series(eval_formula(*fe_node(ExprIf{fe_ch(0), fe_ch(5), fe_num(2)}), ctx)),
       {kFeNaN, 2, kFeNaN, kFeNaN});
}

TEST(FormulaEval, WholeSeriesFunctions) {
  const std::vector<double> t10 = fe_ramp(5, 0.1);
  EvalContext ctx{t10, {}, 0};
  ctx.sources.push_back({0, {0, 1, 2, 3, 4}});
  ctx.sources.push_back({1, {0, 1, kFeNaN, 3, 4}});
  // The slope at a sample comes from its two neighbours, at the ends from the end sample and its
  // one neighbour. A ramp of 1 per 0.1 s therefore gives 10 everywhere.
  const auto deriv = fe_series(eval_formula(*fe_call(Func1::Deriv, fe_ch(0)), ctx));
  ASSERT_EQ(deriv.size(), 5u);
  for (double d : deriv) EXPECT_NEAR(d, 10.0, 1e-9);
  const auto gap = fe_series(eval_formula(*fe_call(Func1::Deriv, fe_ch(1)), ctx));
  EXPECT_NEAR(gap[0], 10.0, 1e-9);
  // Samples 1 and 3 each have the NaN at index 2 as a neighbour. Sample 2 itself is computed from
  // 1 and 3: a rise of 2 over 0.2 s.
  EXPECT_TRUE(std::isnan(gap[1]) && std::isnan(gap[3]));
  EXPECT_NEAR(gap[2], 10.0, 1e-9);  // the sample itself is not read

  const std::vector<double> t3 = {0, 1, 2};
  EvalContext c3{t3, {}, 0};
  c3.sources.push_back({0, {2, kFeNaN, 2}});
  c3.sources.push_back({1, {1, kFeNaN, 3}});
  // Only the 5 is finite, which tests that the aggregates skip infinities as well as NaN.
  c3.sources.push_back({2, {kFeInf, 5, kFeNaN}});
  // A number is integrated as a constant over the time base: 2 for each of two one-second steps,
  // starting from 0.
  EXPECT_EQ(fe_series(eval_formula(*fe_call(Func1::Integ, fe_num(2)), c3)),
            (std::vector<double>{0, 2, 4}));
  // Both intervals touch the NaN in the middle, so neither adds any area, but the running total
  // stays 0 instead of becoming NaN.
  EXPECT_EQ(fe_series(eval_formula(*fe_call(Func1::Integ, fe_ch(0)), c3)),
            (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(fe_scalar(eval_formula(*fe_call(Func1::Chavg, fe_ch(1)), c3)), 2.0);
  // The finite samples 1 and 3 lie 1 from their mean, and the sum of squares, 2, is divided by n -
  // 1 = 1. Dividing by n would give 1.
  EXPECT_EQ(fe_scalar(eval_formula(*fe_call(Func1::Chstd, fe_ch(1)), c3)), std::sqrt(2.0));
  // A single finite sample leaves n - 1 at zero, so there is no deviation to report.
  EXPECT_TRUE(std::isnan(fe_scalar(eval_formula(*fe_call(Func1::Chstd, fe_ch(2)), c3))));
  EXPECT_EQ(fe_scalar(eval_formula(*fe_call(Func1::Chmin, fe_ch(2)), c3)), 5.0);
  EXPECT_EQ(fe_scalar(eval_formula(*fe_call(Func1::Chmax, fe_ch(2)), c3)), 5.0);
  EXPECT_EQ(fe_scalar(eval_formula(*fe_call(Func1::Chavg, fe_num(7)), c3)), 7.0);
  // A number counts as one sample per time stamp. The default context has no stamps, hence no
  // mean, even for a constant.
  EXPECT_TRUE(
      std::isnan(fe_scalar(eval_formula(*fe_call(Func1::Chavg, fe_num(7)), EvalContext{}))));
  // One sample: no difference to take.
  const std::vector<double> t1 = {0};
  EXPECT_TRUE(std::isnan(
      fe_series(eval_formula(*fe_call(Func1::Deriv, fe_num(1)), EvalContext{t1, {}, 0}))[0]));
}

TEST(FormulaEval, SignalFunctionsAndTheirParameter) {
  const std::vector<double> times = fe_ramp(21, 0.1);  // two seconds
  std::vector<double> x(21);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(static_cast<double>(i));
  EvalContext ctx{times, {}, 0};
  ctx.sources.push_back({0, to_samples(x)});
  // Used as a parameter, this channel has no finite sample at all, which must act like an invalid
  // number.
  ctx.sources.push_back({1, Samples(21, kFeNaN)});
  std::vector<double> late(21, 0.7);
  // Two leading NaN, then 0.2, then 0.7 to the end: a result shifted by 0.7 s would show that a
  // later sample was used.
  late[0] = late[1] = kFeNaN;
  late[2] = 0.2;
  ctx.sources.push_back({2, to_samples(late)});
  // The lambda returns by value, so the series is copied out before the temporary FormulaValue
  // holding it is gone.
  const auto eval2 = [&](Func2 fn, FormulaExprPtr p) {
    return fe_series(eval_formula(*fe_call(fn, fe_ch(0), std::move(p)), ctx));
  };
  // Parameters that are not a finite positive number leave the signal as it is.
  for (Func2 fn : {Func2::Lag, Func2::Lead, Func2::Mavg, Func2::Lp, Func2::Hp}) {
    SCOPED_TRACE(static_cast<int>(fn));
    EXPECT_EQ(eval2(fn, fe_num(0)), x);
    EXPECT_EQ(eval2(fn, fe_num(-1)), x);
    EXPECT_EQ(eval2(fn, fe_num(kFeNaN)), x);
    EXPECT_EQ(eval2(fn, fe_num(kFeInf)), x);
    EXPECT_EQ(eval2(fn, fe_ch(1)), x);
  }
  const auto lag = eval2(Func2::Lag, fe_num(0.5));
  const auto lead = eval2(Func2::Lead, fe_num(0.5));
  for (std::size_t i = 0; i < 21; ++i) {
    // Exactly 0.5 s before or after the ends the target time may round either way.
    if (i < 5) EXPECT_TRUE(std::isnan(lag[i])) << i;
    if (i > 15) EXPECT_TRUE(std::isnan(lead[i])) << i;
    // A lag of 0.5 s is five samples, so lag[6] is x[1]. Samples 5 (lag) and 15 (lead) are left
    // unchecked because of the rounding noted above.
    if (i > 5) EXPECT_NEAR(lag[i], x[i - 5], 1e-12) << i;
    if (i < 15) EXPECT_NEAR(lead[i], x[i + 5], 1e-12) << i;
  }
  // A series parameter is its first finite sample: 0.2 s, two samples.
  const auto shifted = eval2(Func2::Lag, fe_ch(2));
  // Starts at 3 and not at 2, where the target time falls on the very first stamp and may round to
  // just before it.
  for (std::size_t i = 3; i < 21; ++i) EXPECT_NEAR(shifted[i], x[i - 2], 1e-12) << i;
  // The formula takes its window in seconds and the filter in milliseconds, so 0.3 becomes 300.
  EXPECT_EQ(eval2(Func2::Mavg, fe_num(0.3)), moving_average_filter(times, x, 300.0));
  const auto low = low_pass_filter(times, x, 2.0);
  EXPECT_EQ(eval2(Func2::Lp, fe_num(2)), low);
  const auto high = eval2(Func2::Hp, fe_num(2));
  // The high pass is defined as what the low pass takes away, sample by sample, so the comparison
  // can be exact.
  for (std::size_t i = 0; i < 21; ++i) EXPECT_EQ(high[i], x[i] - low[i]);
  // A number as the signal becomes n copies first.
  EXPECT_EQ(fe_series(eval_formula(*fe_call(Func2::Lag, fe_num(3), fe_num(0)), ctx)),
            std::vector<double>(21, 3.0));
}

TEST(FormulaEval, ThreadsAndTheReusedBufferGiveTheSameSamples) {
  // Not a multiple of four, so the work of four threads cannot divide evenly.
  constexpr std::size_t kLen = 100003;
  const std::vector<double> times = fe_ramp(kLen, 0.001);
  std::vector<double> a(kLen), b(kLen);
  for (std::size_t i = 0; i < kLen; ++i) {
    a[i] = std::sin(0.001 * static_cast<double>(i)) * 4.0;
    // Every 97th sample is missing, index 0 included, to carry NaN through the arithmetic, the
    // comparison and the shift.
    b[i] = i % 97 == 0 ? kFeNaN : std::cos(0.003 * static_cast<double>(i));
  }
  // sqrt(a^2 + b^2) / (1 + deriv(a)) - if(a > b, a, lag(b, 0.01))
  const auto make = [] {
    return fe_bin(BinaryOp::Sub,
                  fe_bin(BinaryOp::Div,
                         fe_call(Func1::Sqrt,
                                 fe_bin(BinaryOp::Add, fe_bin(BinaryOp::Pow, fe_ch(0), fe_num(2)),
                                        fe_bin(BinaryOp::Pow, fe_ch(1), fe_num(2)))),
                         fe_bin(BinaryOp::Add, fe_num(1), fe_call(Func1::Deriv, fe_ch(0)))),
                  fe_node(ExprIf{fe_bin(BinaryOp::Greater, fe_ch(0), fe_ch(1)), fe_ch(0),
                                 fe_call(Func2::Lag, fe_ch(1), fe_num(0.01))}));
  };
  const auto tree = make();
  EvalContext one{times, {{0, to_samples(a)}, {1, to_samples(b)}}, 1};
  EvalContext many = one;
  many.threads = 4;
  // Kept in a variable because serial is a reference into it and is used until the end of the
  // test.
  const FormulaValue serial_value = eval_formula(*tree, one);
  const Samples& serial = fe_series(serial_value);
  ASSERT_EQ(serial.size(), kLen);
  const auto parallel = eval_formula(*tree, many);
  // The bytes are compared since NaN never equals NaN; this also demands that the thread count
  // does not change a single bit.
  EXPECT_EQ(std::memcmp(serial.data(), fe_series(parallel).data(), kLen * sizeof(double)), 0);
  // Spot checks against the rules written out.
  const auto lagged = [&](std::size_t i) { return i < 10 ? kFeNaN : b[i - 10]; };
  // Index 0 and 97 have a missing b, 50 and 4321 are ordinary samples, and the last one has a
  // one-sided derivative.
  for (std::size_t i :
       {std::size_t{0}, std::size_t{50}, std::size_t{97}, std::size_t{4321}, kLen - 1}) {
    // The neighbours are held inside the series, so the first and last samples use a one-step
    // difference as deriv does.
    const std::size_t lo = i == 0 ? 0 : i - 1, hi = i + 1 == kLen ? kLen - 1 : i + 1;
    const double d = (a[hi] - a[lo]) / (times[hi] - times[lo]);
    // A missing b makes the comparison NaN and with it the whole conditional, so neither branch is
    // taken.
    const double cond = std::isnan(b[i]) ? kFeNaN : (a[i] > b[i] ? a[i] : lagged(i));
    const double want = std::sqrt(a[i] * a[i] + b[i] * b[i]) / (1 + d) - cond;
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(serial[i])) << i;
    } else {
      EXPECT_NEAR(serial[i], want, 1e-9 * (1 + std::abs(want))) << i;
    }
  }
  // Into the caller's buffer: the same samples in the same memory.
  Samples out(kLen, -1.0);
  // The address is remembered to prove that a buffer of the right length is written in place and
  // not replaced.
  const double* memory = out.data();
  eval_formula_into(*tree, many, out);
  EXPECT_EQ(out.data(), memory);
  EXPECT_EQ(std::memcmp(out.data(), serial.data(), kLen * sizeof(double)), 0);
  // A number fills the time base; a wrong-sized buffer is resized.
  Samples small(3, 0.0);
  // The buffer holds 3 samples and has to grow to the time base before the constant fills it.
  eval_formula_into(*fe_num(2.5), one, small);
  EXPECT_EQ(small, std::vector<double>(kLen, 2.5));
}

// A fresh result spread over several threads' stretches of pages, the last one partial, holds
// the samples a reused buffer gets: nothing of the threads' first touch shows through.
TEST(FormulaEval, FreshResultsOverManyPageStretchesMatchTheReusedBuffer) {
  // Three full stretches of 2^18 samples, 2 MiB of doubles each, and 777 samples over.
  constexpr std::size_t kLen = 3 * (std::size_t{1} << 18) + 777;
  const std::vector<double> times = fe_ramp(kLen, 0.001);
  std::vector<double> a(kLen);
  for (std::size_t i = 0; i < kLen; ++i) a[i] = i % 4099 == 0 ? kFeNaN : 0.25 * double(i % 1000);
  // a * 2 + t: every sample differs from the zeros and the bytes a first touch writes.
  const auto tree = fe_bin(BinaryOp::Add, fe_bin(BinaryOp::Mul, fe_ch(0), fe_num(2)), fe_time());
  for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
    const EvalContext ctx{times, {{0, to_samples(a)}}, threads};
    // Filled with -1 beforehand, so its memory has been touched before the evaluation and serves
    // as the reference for the fresh results.
    Samples reused(kLen, -1.0);
    eval_formula_into(*tree, ctx, reused);
    const FormulaValue fresh = eval_formula(*tree, ctx);
    ASSERT_EQ(fe_series(fresh).size(), kLen);
    // Compared as bytes, because the samples at multiples of 4099 are NaN.
    EXPECT_EQ(std::memcmp(fe_series(fresh).data(), reused.data(), kLen * sizeof(double)), 0);
    // An empty buffer has to grow inside eval_formula_into, which gives a second way to reach
    // fresh memory besides eval_formula.
    Samples empty;
    eval_formula_into(*tree, ctx, empty);
    EXPECT_EQ(std::memcmp(empty.data(), reused.data(), kLen * sizeof(double)), 0);
    EXPECT_TRUE(std::isnan(reused[4099]));
    // The last index is 787208, so a is 0.25 * 208 = 52 and the sample is 104 plus its time. This
    // ties the results to the formula and not just to each other.
    EXPECT_EQ(reused[kLen - 1], 0.25 * double((kLen - 1) % 1000) * 2 + times[kLen - 1]);
  }
}

TEST(FormulaEval, TreesAsDeepAsTheParserAllowsEvaluate) {
  // 250 levels leaning left and right, each with a whole-series call every tenth level, over
  // more than one block: registers and recursion follow the depth.
  constexpr std::size_t kLen = 3000;
  const std::vector<double> times = fe_ramp(kLen, 0.01);
  // All samples are 1, so each addition raises the value by exactly 1 and the final value counts
  // the channel references in the tree.
  EvalContext ctx{times, {{0, Samples(kLen, 1.0)}}, 2};
  FormulaExprPtr left = fe_ch(0), right = fe_ch(0);
  // The start already contributes one reference and levels 1 to 249 add one each, which makes 250.
  for (int level = 1; level < 250; ++level) {
    if (level % 10 == 0) {
      // A lag of 0 returns its input, so the call forces a whole-series step without changing the
      // sum.
      left = fe_call(Func2::Lag, std::move(left), fe_num(0));
      // The maximum of a constant series is that constant. The result is a number, and the next
      // addition with the channel makes it a series again.
      right = fe_call(Func1::Chmax, std::move(right));
    }
    left = fe_bin(BinaryOp::Add, std::move(left), fe_ch(0));
    right = fe_bin(BinaryOp::Add, fe_ch(0), std::move(right));
  }
  // Left: 250 ones summed. Right: the aggregates turn the sum into a number on the way up.
  const auto l = fe_series(eval_formula(*left, ctx));
  ASSERT_EQ(l.size(), kLen);
  EXPECT_EQ(l.front(), 250.0);
  EXPECT_EQ(l.back(), 250.0);
  const auto r = fe_series(eval_formula(*right, ctx));
  ASSERT_EQ(r.size(), kLen);
  // The last aggregate is at level 240 and nine additions follow, so the final value is a series
  // and can be indexed.
  EXPECT_EQ(r[kLen / 2], 250.0);
}

// The requested length decides the size of the result, whatever the value holds.
TEST(FormulaEval, ValueToSeriesRepeatsCutsAndPads) {
  EXPECT_EQ(value_to_series(FormulaScalar{4}, 3), (std::vector<double>{4, 4, 4}));
  EXPECT_EQ(value_to_series(FormulaSeries{{1, 2, 3}}, 2), (std::vector<double>{1, 2}));
  const auto padded = value_to_series(FormulaSeries{{1}}, 3);
  // The length is asserted before the samples are indexed, and they are checked one by one because
  // the NaN padding would defeat a vector comparison.
  ASSERT_EQ(padded.size(), 3u);
  EXPECT_TRUE(padded[0] == 1 && std::isnan(padded[1]) && std::isnan(padded[2]));
}

TEST(FormulaEval, MemoryBoundRefusesWhatTheMachineCannotHoldWithoutOverflow) {
  const auto plain = fe_bin(BinaryOp::Add, fe_ch(0), fe_num(1));
  // Two whole-series calls, one inside the other, so an intermediate series has to exist beside
  // the source and the output.
  const auto shifted = fe_call(Func2::Lag, fe_call(Func1::Deriv, fe_ch(0)), fe_num(1));
  EXPECT_TRUE(check_formula_resources(*plain, 1'000'000).ok());
  EXPECT_TRUE(check_formula_resources(*shifted, 1'000'000).ok());
  // The output and one source for x + 1; a shift of a derivative holds more at once.
  EXPECT_GE(formula_memory_bytes(*plain, 1'000'000), 2 * 8'000'000u);
  EXPECT_GT(formula_memory_bytes(*shifted, 1'000'000), formula_memory_bytes(*plain, 1'000'000));
  // Multiplying this count by 8 bytes would wrap around to a small number and pass the check, so
  // the estimate has to stop at the largest value.
  EXPECT_EQ(formula_memory_bytes(*plain, std::numeric_limits<std::size_t>::max()),
            std::numeric_limits<std::size_t>::max());

  // The language is set for the whole process, so the one found here is put back at the end for
  // the tests that follow.
  const Lang was = is_english() ? Lang::En : Lang::Fr;
  set_language(Lang::Fr);
  const auto fr = check_formula_resources(*plain, std::size_t{1} << 50);
  ASSERT_FALSE(fr.ok());
  // 2^50 samples, two arrays of 8 bytes: 2^54 bytes, 2^34 MiB and a few registers.
  EXPECT_EQ(fr.error().rfind("Formule refusée : son calcul demanderait 17179869", 0), 0u)
      << fr.error();
  EXPECT_NE(fr.error().find(" Mo de mémoire"), std::string::npos);
  set_language(Lang::En);
  // The largest possible count must lead to a refusal too, which a wrapped estimate would miss.
  // Only the words around the number are checked.
  const auto en = check_formula_resources(*shifted, std::numeric_limits<std::size_t>::max());
  ASSERT_FALSE(en.ok());
  EXPECT_EQ(en.error().rfind("Formula refused: computing it would need ", 0), 0u) << en.error();
  EXPECT_NE(en.error().find(" MB of memory"), std::string::npos);
  set_language(was);
}

}  // namespace
}  // namespace vexo
