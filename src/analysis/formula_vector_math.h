#pragma once
// The element functions of the maths library computed several samples at a time by SLEEF's
// vector forms (its 1-ulp ones, as accurate as libm). The widest form the processor runs is
// chosen when the program runs, so that one build runs on processors with and without AVX2.

#include <cstddef>
#include <cstdint>

#include "analysis/formula_kernels.h"

namespace vexo {

enum class VectorIsa : std::uint8_t { None, Sse2, Avx2 };

// The widest form this processor runs; None where the build has no vector forms.
VectorIsa best_vector_isa();

// exp, ln, sin, asin and acos.
bool has_vector_form(ElemOp op);

// out[i] = op(a[i]) for i < count with the forms of `isa`, which the processor must run.
// False, and `out` untouched, when the operation has no vector form or `isa` is None.
bool run_vector_math(VectorIsa isa, ElemOp op, double* out, const double* a, std::size_t count);

}  // namespace vexo
