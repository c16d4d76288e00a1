// Built with AVX2 and FMA enabled (see CMakeLists.txt); reached only through run_vector_math
// once the processor is known to run them.

#if defined(__x86_64__) && defined(__AVX2__)

#include <immintrin.h>
#include <sleef.h>

#include "analysis/formula_vector_loop.h"

namespace vexo {
namespace {

struct Avx2Lanes {
  using Reg = __m256d;
  static constexpr std::size_t kWidth = 4;
  static Reg load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, Reg r) { _mm256_storeu_pd(p, r); }
};

}  // namespace

bool run_vector_math_avx2(ElemOp op, double* out, const double* a, std::size_t count) {
  switch (op) {
#define VEXO_AVX2(name, fn)                                                                   \
  case ElemOp::name:                                                                          \
    sleef_loop<Avx2Lanes>([](Avx2Lanes::Reg x) { return Sleef_##fn##d4_u10avx2(x); }, out, a, \
                          count);                                                             \
    return true;
    VEXO_SLEEF_FUNCTIONS(VEXO_AVX2)
#undef VEXO_AVX2
    default:
      return false;
  }
}

}  // namespace vexo

#endif
