#include "video360/table_sampling.h"

namespace vexo {

void TapRun::colours(int n) {
  constexpr float kInv255 = 0.003921569f;
  for (int k = 0; k < n; ++k) {
    const float luma =
        mix(byte_of(l0[k], 0), byte_of(l0[k], 1), byte_of(l1[k], 0), byte_of(l1[k], 1), a[k], b[k]);
    const float u = mix(byte_of(c0[k], 0), byte_of(c0[k], 2), byte_of(c1[k], 0), byte_of(c1[k], 2),
                        ca[k], cb[k]) -
                    128;
    const float v = mix(byte_of(c0[k], 1), byte_of(c0[k], 3), byte_of(c1[k], 1), byte_of(c1[k], 3),
                        ca[k], cb[k]) -
                    128;
    rgba[k] = word_byte((luma + 1.5748f * v) * kInv255) |
              word_byte((luma - 0.1873f * u - 0.4681f * v) * kInv255) << 8 |
              word_byte((luma + 1.8556f * u) * kInv255) << 16 | 0xff000000u;
  }
}

}  // namespace vexo
