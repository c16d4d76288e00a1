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
    for (std::size_t k = 0; k < count; ++k) {
      fill_one(vtx, centres[first + k], offsets.data(), n, half_fringe, uv, col, col_trans);
      vtx += vtx_each;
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
