#pragma once
// The loops over SLEEF's vector forms, shared by the file of each instruction set. Everything
// here but the entry points is file-local, so that each file compiles its own copy with its
// own instructions and the linker never takes a copy built for AVX2 in place of another.

#include <cstddef>

#include "analysis/formula_kernels.h"

namespace vexo {

// The AVX2 and FMA forms; only for a processor that runs them.
bool run_vector_math_avx2(ElemOp op, double* out, const double* a, std::size_t count);

// The functions that have vector forms, as X(operation, SLEEF name). SLEEF's forms are within
// an ulp, yet their last bit often differs from libm's, and formulas that magnify it (a
// remainder, an exponential of a tangent, a running sum) then drift from what numpy gives on
// the same data: cos, tan, atan, atan2, pow and log10 did so on formulas of the tests, and
// stay on libm.
#define VEXO_SLEEF_FUNCTIONS(X) \
  X(Exp, exp)                   \
  X(Ln, log)                    \
  X(Sin, sin)                   \
  X(Asin, asin)                 \
  X(Acos, acos)

namespace {

// out[i] = f(a[i]) over registers of L::kWidth lanes. The tail goes through the same form,
// padded, so that every sample is what it would be anywhere else in the run.
template <class L, class F>
void sleef_loop(F f, double* __restrict out, const double* __restrict a, std::size_t n) {
  constexpr std::size_t w = L::kWidth;
  std::size_t i = 0;
  for (; i + w <= n; i += w) L::store(out + i, f(L::load(a + i)));
  if (i == n) return;
  double tail[w] = {}, result[w];
  for (std::size_t k = 0; i + k < n; ++k) tail[k] = a[i + k];
  L::store(result, f(L::load(tail)));
  for (std::size_t k = 0; i + k < n; ++k) out[i + k] = result[k];
}

}  // namespace
}  // namespace vexo
