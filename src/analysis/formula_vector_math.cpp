/*
 * Chooses an instruction set for the processor and sends an element-wise operation to the matching
 * SLEEF loop. The SSE2 switch and has_vector_form are generated from one function list, so they
 * agree on which operations qualify. Without SLEEF, best_vector_isa gives None and run_vector_math
 * returns false.
 */
#include "analysis/formula_vector_math.h"

#include "analysis/formula_vector_loop.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#include <sleef.h>
#define VEXO_HAS_SLEEF 1
#endif

namespace vexo {
namespace {

#ifdef VEXO_HAS_SLEEF
// SSE2 is every x86-64 processor's; SLEEF's two-lane functions choose among its SSE2 and
// SSE4.1 builds themselves.
struct Sse2Lanes {
  using Reg = __m128d;
  static constexpr std::size_t kWidth = 2;
  // The unaligned forms, because the loop accepts arrays at any double's address.
  static Reg load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, Reg r) { _mm_storeu_pd(p, r); }
};

bool run_vector_math_sse2(ElemOp op, double* out, const double* a, std::size_t count) {
  switch (op) {
// Each list entry becomes one case: (Exp, exp) calls Sleef_expd2_u10 on two lanes at a time.
#define VEXO_SSE2(name, fn)                                                                       \
  case ElemOp::name:                                                                              \
    sleef_loop<Sse2Lanes>([](Sse2Lanes::Reg x) { return Sleef_##fn##d2_u10(x); }, out, a, count); \
    return true;
    VEXO_SLEEF_FUNCTIONS(VEXO_SSE2)
#undef VEXO_SSE2
    default:
      return false;
  }
}
#endif

}  // namespace

VectorIsa best_vector_isa() {
#ifdef VEXO_HAS_SLEEF
  // Both features are required, since the wide loop uses both; a processor with AVX2 but no FMA
  // gets Sse2.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return VectorIsa::Avx2;
  return VectorIsa::Sse2;
#else
  return VectorIsa::None;
#endif
}

// Tells about the operation alone: it is true even in a build where run_vector_math returns false
// for everything.
bool has_vector_form(ElemOp op) {
  switch (op) {
#define VEXO_LISTED(name, fn) \
  case ElemOp::name:          \
    return true;
    VEXO_SLEEF_FUNCTIONS(VEXO_LISTED)
#undef VEXO_LISTED
    default:
      return false;
  }
}

bool run_vector_math(VectorIsa isa, ElemOp op, double* out, const double* a, std::size_t count) {
#ifdef VEXO_HAS_SLEEF
  switch (isa) {
    case VectorIsa::Avx2:
      return run_vector_math_avx2(op, out, a, count);
    case VectorIsa::Sse2:
      return run_vector_math_sse2(op, out, a, count);
    case VectorIsa::None:
      break;
  }
#endif
  return false;
}

}  // namespace vexo
