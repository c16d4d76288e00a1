#include "VexoFramework/plot/circle_fill.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstddef>

namespace vexo::fw::plot {

namespace {

// Every circle's outline has the same few points; room for them on the stack.
constexpr int kMaxOutline = IM_DRAWLIST_ARCFAST_SAMPLE_MAX + 1;
constexpr int kMaxIndices = (kMaxOutline - 2) * 3 + kMaxOutline * 6;
// ImGui's bound on how far a sharp corner's fringe reaches out.
constexpr float kMaxInvLength2 = 100.0f;

// One circle's inner and outer vertices, as ImGui's anti-aliased convex fill makes them: the
// same operations in the same order, so the same floats.
void fill_one(ImDrawVert* out, ImVec2 c, const ImVec2* offsets, int n, float half_fringe, ImVec2 uv,
              ImU32 col, ImU32 col_trans) {
  // Plain floats: ImVec2 arrays would be zeroed for every circle.
  float px[kMaxOutline], py[kMaxOutline];
  float nx[kMaxOutline], ny[kMaxOutline];
  for (int i = 0; i < n; ++i) {
    px[i] = c.x + offsets[i].x;
    py[i] = c.y + offsets[i].y;
  }
  for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    float dx = px[i1] - px[i0];
    float dy = py[i1] - py[i0];
    const float d2 = dx * dx + dy * dy;
    if (d2 > 0.0f) {
      const float inv_len = ImRsqrt(d2);
      dx *= inv_len;
      dy *= inv_len;
    }
    nx[i0] = dy;
    ny[i0] = -dx;
  }
  for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    float dm_x = (nx[i0] + nx[i1]) * 0.5f;
    float dm_y = (ny[i0] + ny[i1]) * 0.5f;
    const float d2 = dm_x * dm_x + dm_y * dm_y;
    if (d2 > 0.000001f) {
      const float inv_len2 = std::min(1.0f / d2, kMaxInvLength2);
      dm_x *= inv_len2;
      dm_y *= inv_len2;
    }
    dm_x *= half_fringe;
    dm_y *= half_fringe;
    out[0].pos = {px[i1] - dm_x, py[i1] - dm_y};
    out[0].uv = uv;
    out[0].col = col;
    out[1].pos = {px[i1] + dm_x, py[i1] + dm_y};
    out[1].uv = uv;
    out[1].col = col_trans;
    out += 2;
  }
}

#ifdef IMGUI_ENABLE_SSE
// Four circles at once, lane by lane the operations of fill_one: additions, products,
// quotients and minima are exact in every lane alike, and the reciprocal square root is the
// same instruction ImGui uses (its packed form reads the same table), so the vertices are
// the same floats. `out` holds the four circles one after the other.
void fill_four(ImDrawVert* out, const ImVec2* c, const ImVec2* offsets, int n, float half_fringe,
               ImVec2 uv, ImU32 col, ImU32 col_trans) {
  __m128 px[kMaxOutline], py[kMaxOutline];
  __m128 nx[kMaxOutline], ny[kMaxOutline];
  const __m128 cx = _mm_setr_ps(c[0].x, c[1].x, c[2].x, c[3].x);
  const __m128 cy = _mm_setr_ps(c[0].y, c[1].y, c[2].y, c[3].y);
  for (int i = 0; i < n; ++i) {
    px[i] = _mm_add_ps(cx, _mm_set1_ps(offsets[i].x));
    py[i] = _mm_add_ps(cy, _mm_set1_ps(offsets[i].y));
  }
  const __m128 zero = _mm_setzero_ps();
  // -dx as a sign flip, as the scalar negation is (0 - dx would turn -0 into +0).
  const __m128 sign = _mm_set1_ps(-0.0f);
  // Where a condition holds, `then`; elsewhere `otherwise`.
  const auto select = [](__m128 mask, __m128 then, __m128 otherwise) {
    return _mm_or_ps(_mm_and_ps(mask, then), _mm_andnot_ps(mask, otherwise));
  };
  for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    __m128 dx = _mm_sub_ps(px[i1], px[i0]);
    __m128 dy = _mm_sub_ps(py[i1], py[i0]);
    const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
    const __m128 some = _mm_cmpgt_ps(d2, zero);
    const __m128 inv_len = _mm_rsqrt_ps(d2);
    dx = select(some, _mm_mul_ps(dx, inv_len), dx);
    dy = select(some, _mm_mul_ps(dy, inv_len), dy);
    nx[i0] = dy;
    ny[i0] = _mm_xor_ps(dx, sign);
  }
  alignas(16) float inner_x[4], inner_y[4], outer_x[4], outer_y[4];
  const __m128 half = _mm_set1_ps(0.5f), fringe = _mm_set1_ps(half_fringe);
  const __m128 tiny = _mm_set1_ps(0.000001f), one = _mm_set1_ps(1.0f);
  const __m128 max_inv = _mm_set1_ps(kMaxInvLength2);
  const int vtx_each = n * 2;
  for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    __m128 dm_x = _mm_mul_ps(_mm_add_ps(nx[i0], nx[i1]), half);
    __m128 dm_y = _mm_mul_ps(_mm_add_ps(ny[i0], ny[i1]), half);
    const __m128 d2 = _mm_add_ps(_mm_mul_ps(dm_x, dm_x), _mm_mul_ps(dm_y, dm_y));
    const __m128 some = _mm_cmpgt_ps(d2, tiny);
    // min(1/d2, bound) as std::min takes it: the quotient unless the bound is below it.
    const __m128 q = _mm_div_ps(one, d2);
    const __m128 inv_len2 = select(_mm_cmplt_ps(max_inv, q), max_inv, q);
    dm_x = select(some, _mm_mul_ps(dm_x, inv_len2), dm_x);
    dm_y = select(some, _mm_mul_ps(dm_y, inv_len2), dm_y);
    dm_x = _mm_mul_ps(dm_x, fringe);
    dm_y = _mm_mul_ps(dm_y, fringe);
    _mm_store_ps(inner_x, _mm_sub_ps(px[i1], dm_x));
    _mm_store_ps(inner_y, _mm_sub_ps(py[i1], dm_y));
    _mm_store_ps(outer_x, _mm_add_ps(px[i1], dm_x));
    _mm_store_ps(outer_y, _mm_add_ps(py[i1], dm_y));
    for (int lane = 0; lane < 4; ++lane) {
      ImDrawVert* v = out + lane * vtx_each + i1 * 2;
      v[0].pos = {inner_x[lane], inner_y[lane]};
      v[0].uv = uv;
      v[0].col = col;
      v[1].pos = {outer_x[lane], outer_y[lane]};
      v[1].uv = uv;
      v[1].col = col_trans;
    }
  }
}
#endif

// The indices of one circle counted from its first vertex: the fill's fan, then the fringe's
// two triangles per edge.
void outline_indices(int n, ImDrawIdx* out) {
  int k = 0;
  for (int i = 2; i < n; ++i) {
    out[k++] = 0;
    out[k++] = static_cast<ImDrawIdx>((i - 1) << 1);
    out[k++] = static_cast<ImDrawIdx>(i << 1);
  }
  for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    out[k++] = static_cast<ImDrawIdx>(i1 << 1);
    out[k++] = static_cast<ImDrawIdx>(i0 << 1);
    out[k++] = static_cast<ImDrawIdx>((i0 << 1) + 1);
    out[k++] = static_cast<ImDrawIdx>((i0 << 1) + 1);
    out[k++] = static_cast<ImDrawIdx>((i1 << 1) + 1);
    out[k++] = static_cast<ImDrawIdx>(i1 << 1);
  }
}

}  // namespace

void fill_circles(ImDrawList* list, std::span<const ImVec2> centres, float radius, ImU32 col,
                  std::vector<ImVec2>& offsets) {
  if ((col & IM_COL32_A_MASK) == 0 || !(radius > 0.0f) || centres.empty()) return;
  // ImGui's own way where this one would differ from it: a plain fill, a path left open,
  // 16-bit indices (whose reservations may start a new command), one circle alone.
  const bool own = (list->Flags & ImDrawListFlags_AntiAliasedFill) && list->_Path.Size == 0 &&
                   sizeof(ImDrawIdx) == 4 && centres.size() > 1;
  if (own) {
    // The outline about the origin, from ImGui's own arc: its points are the centre plus
    // these offsets.
    list->_PathArcToFastEx(ImVec2(0.0f, 0.0f), radius, 0, IM_DRAWLIST_ARCFAST_SAMPLE_MAX, 0);
    list->_Path.Size--;
    offsets.assign(list->_Path.Data, list->_Path.Data + list->_Path.Size);
    list->_Path.Size = 0;
  }
  const int n = own ? static_cast<int>(offsets.size()) : 0;
  if (!own || n < 3 || n > kMaxOutline) {
    for (const ImVec2& c : centres) list->AddCircleFilled(c, radius, col);
    return;
  }
  const int vtx_each = n * 2;
  const int idx_each = (n - 2) * 3 + n * 6;
  ImDrawIdx pattern[kMaxIndices];
  outline_indices(n, pattern);
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  const float half_fringe = list->_FringeScale * 0.5f;
  const ImU32 col_trans = col & ~IM_COL32_A_MASK;
  // Reserved in slices: the buffers' counts are ints, and a slice stays in the cache.
  constexpr std::size_t kSlice = 4096;
  for (std::size_t first = 0; first < centres.size(); first += kSlice) {
    const std::size_t count = std::min(kSlice, centres.size() - first);
    list->PrimReserve(static_cast<int>(count) * idx_each, static_cast<int>(count) * vtx_each);
    ImDrawVert* vtx = list->_VtxWritePtr;
    ImDrawIdx* idx = list->_IdxWritePtr;
    auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    std::size_t k = 0;
#ifdef IMGUI_ENABLE_SSE
    for (; k + 4 <= count; k += 4) {
      fill_four(vtx, centres.data() + first + k, offsets.data(), n, half_fringe, uv, col,
                col_trans);
      vtx += 4 * vtx_each;
    }
#endif
    for (; k < count; ++k) {
      fill_one(vtx, centres[first + k], offsets.data(), n, half_fringe, uv, col, col_trans);
      vtx += vtx_each;
    }
    for (k = 0; k < count; ++k) {
      for (int j = 0; j < idx_each; ++j) idx[j] = base + pattern[j];
      idx += idx_each;
      base += static_cast<ImDrawIdx>(vtx_each);
    }
    list->_VtxWritePtr = vtx;
    list->_IdxWritePtr = idx;
    list->_VtxCurrentIdx = base;
  }
}

}  // namespace vexo::fw::plot
