// SLEEF's vector forms of the maths functions against the standard library, over ordinary
// inputs and the edges (zeros, negatives, huge numbers, NaN, infinities), in every form this
// processor runs; and the tails of runs that are not whole registers.

#include "analysis/formula_vector_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vexo {
namespace {

// Runs each vectorised function over one shared list of inputs, in each form vm_forms_here
// reports, and checks the results twice. The first pass compares them with the standard library
// through vm_agree, which allows a small rounding distance. The second compares short runs with
// one long run of the same form, bit for bit, so that a sample's result cannot depend on its place
// in a register. Another test checks that operations without a vector form are refused and leave
// the output alone.
constexpr double kVmNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kVmInf = std::numeric_limits<double>::infinity();

// Distance in representable doubles.
std::uint64_t vm_ulps(double a, double b) {
  const auto key = [](double v) {
    // Maps sign-and-magnitude bits to ordered integers, so neighbouring doubles differ by 1. Both
    // zeros map to 0, which is why vm_agree compares zeros before it gets here.
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t x = key(a), y = key(b);
  return x > y ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
               : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
}

// SLEEF's bound is 1 ulp from the exact value; libm's own rounding may sit on the other side.
constexpr std::uint64_t kVmMostUlps = 2;

// NaN, infinities and zeros (with their sign) exactly; other results within the bound.
bool vm_agree(double got, double want) {
  if (std::isnan(want) || std::isnan(got)) return std::isnan(want) && std::isnan(got);
  // These need equal bits because the distance would be too lenient: infinity is one step from the
  // largest double, and 0.0 and -0.0 are no steps apart.
  if (!std::isfinite(want) || want == 0.0 || !std::isfinite(got) || got == 0.0) {
    return std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want);
  }
  return vm_ulps(got, want) <= kVmMostUlps;
}

struct VmFunction {
  const char* name;
  ElemOp op;
  double (*reference)(double);
};

// The lambdas pick the double overload of each std function and convert to plain function
// pointers.
const VmFunction kVmFunctions[] = {
    {"exp", ElemOp::Exp, [](double x) { return std::exp(x); }},
    {"ln", ElemOp::Ln, [](double x) { return std::log(x); }},
    {"sin", ElemOp::Sin, [](double x) { return std::sin(x); }},
    {"asin", ElemOp::Asin, [](double x) { return std::asin(x); }},
    {"acos", ElemOp::Acos, [](double x) { return std::acos(x); }},
};

// An AVX2 processor gets both forms, so the SSE2 one is tested there too. With None the list is
// empty and the comparison loops have nothing to run.
std::vector<VectorIsa> vm_forms_here() {
  std::vector<VectorIsa> forms;
  const VectorIsa best = best_vector_isa();
  if (best != VectorIsa::None) forms.push_back(VectorIsa::Sse2);
  if (best == VectorIsa::Avx2) forms.push_back(VectorIsa::Avx2);
  return forms;
}

std::string vm_form_name(VectorIsa isa) {
  return isa == VectorIsa::Avx2 ? "avx2" : "sse2";
}

// The edges, then a sweep of ordinary values of both signs and of every magnitude.
std::vector<double> vm_inputs() {
  // Several values sit on either side of a limit: exp(709.78) is still finite while exp(710)
  // overflows to infinity, and exp(-745.2) rounds to zero. Values beyond 1 in magnitude give NaN
  // for asin and acos, as negative ones do for ln.
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           -0.5,
                           2.0,
                           -3.0,
                           10.0,
                           1e-300,
                           -1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           1e10,
                           -1e10,
                           1e22,
                           1e300,
                           -1e300,
                           std::numeric_limits<double>::max(),
                           709.78,
                           710.0,
                           -745.2,
                           -746.0,
                           1.5707963267948966,
                           3.141592653589793,
                           kVmInf,
                           -kVmInf,
                           kVmNaN};
  // Steps this small leave 53 points, i from -26 to 26, inside the domain of asin and acos.
  for (int i = -400; i <= 400; ++i) v.push_back(i * 0.0371);  // -14.8 … 14.8
  for (int e = -30; e <= 30; ++e) {
    v.push_back(1.37 * std::pow(10.0, e));
    v.push_back(-2.91 * std::pow(10.0, e));
  }
  return v;
}

TEST(FormulaVectorMath, OnlyTheListedFunctionsHaveVectorForms) {
  for (const VmFunction& f : kVmFunctions) EXPECT_TRUE(has_vector_form(f.op)) << f.name;
  for (ElemOp op : {ElemOp::Add, ElemOp::Sqrt, ElemOp::Cos, ElemOp::Atan2, ElemOp::If}) {
    EXPECT_FALSE(has_vector_form(op));
    // No listed operation gives -1 for an input of 1, so a refused call that still wrote its
    // result would show.
    double out = -1.0;
    const double one = 1.0;
    EXPECT_FALSE(run_vector_math(best_vector_isa(), op, &out, &one, 1));
    EXPECT_EQ(out, -1.0);
  }
}

TEST(FormulaVectorMath, EveryFormAgreesWithTheStandardLibrary) {
  const std::vector<double> in = vm_inputs();
  for (VectorIsa isa : vm_forms_here()) {
    for (const VmFunction& f : kVmFunctions) {
      SCOPED_TRACE(vm_form_name(isa) + " " + f.name);
      std::vector<double> out(in.size());
      ASSERT_TRUE(run_vector_math(isa, f.op, out.data(), in.data(), in.size()));
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < in.size(); ++i) {
        const double want = f.reference(in[i]);
        // Prints only the first five mismatches of a function; the count goes on for the check
        // below.
        if (!vm_agree(out[i], want) && wrong++ < 5) {
          ADD_FAILURE() << f.name << "(" << in[i] << ") = " << out[i] << ", want " << want;
        }
      }
      EXPECT_EQ(wrong, 0u);
    }
  }
}

TEST(FormulaVectorMath, TailsGiveWhatTheBodyGives) {
  const std::vector<double> in = vm_inputs();
  constexpr double kSentinel = -12345.0;
  for (VectorIsa isa : vm_forms_here()) {
    for (const VmFunction& f : kVmFunctions) {
      SCOPED_TRACE(vm_form_name(isa) + " " + f.name);
      std::vector<double> whole(in.size());
      ASSERT_TRUE(run_vector_math(isa, f.op, whole.data(), in.data(), in.size()));
      // Runs of every length up to a few registers, from every start, end where they should.
      for (std::size_t start = 0; start < 8; ++start) {
        for (std::size_t len = 1; len <= 9; ++len) {
          // One slot more than the run, so a write past its end changes the sentinel.
          std::vector<double> out(len + 1, kSentinel);
          run_vector_math(isa, f.op, out.data(), in.data() + start, len);
          for (std::size_t i = 0; i < len; ++i) {
            // Compared as bits because NaN never equals itself, as with asin(2), and because ==
            // would take 0.0 and -0.0 for the same result.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(out[i]),
                      std::bit_cast<std::uint64_t>(whole[start + i]))
                << "start " << start << " length " << len << " sample " << i;
          }
          EXPECT_EQ(out[len], kSentinel) << "start " << start << " length " << len;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vexo
