#include "video360/table_sampling.h"

namespace vexo {

void TapRun::positions(int n, const TapBounds (&bounds)[2]) {
  // Copies, so that the loop's stores cannot alias them.
  const TapBounds first = bounds[0];
  const TapBounds second = bounds[1];
  for (int k = 0; k < n; ++k) {
    const float t = x[k] - 0.5f;
    const float s = y[k] - 0.5f;
    const float cx = x[k] * 0.5f - 0.5f;
    const float cy = y[k] * 0.5f - 0.5f;
    const bool on_second = track[k] == 1;
    const float last_x = on_second ? second.last_x : first.last_x;
    const float last_y = on_second ? second.last_y : first.last_y;
    const float last_cx = on_second ? second.last_cx : first.last_cx;
    const float last_cy = on_second ? second.last_cy : first.last_cy;
    // floor(t) >= 0 && floor(t) + 1 < width, and so on, said of the positions themselves:
    // NaN fails, and on what passes a truncation is the floor. Written with & so that all
    // lanes evaluate every test.
    ok[k] = (static_cast<std::uint32_t>(track[k]) < 2) & (t >= 0) & (t < last_x) & (s >= 0) &
            (s < last_y) & (cx >= 0) & (cx < last_cx) & (cy >= 0) & (cy < last_cy);
    i[k] = static_cast<std::int32_t>(t);
    j[k] = static_cast<std::int32_t>(s);
    ci[k] = static_cast<std::int32_t>(cx);
    cj[k] = static_cast<std::int32_t>(cy);
    a[k] = t - static_cast<float>(i[k]);
    b[k] = s - static_cast<float>(j[k]);
    ca[k] = cx - static_cast<float>(ci[k]);
    cb[k] = cy - static_cast<float>(cj[k]);
  }
}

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
