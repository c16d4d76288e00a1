/*
 * Chooses the placement for a Maximise click: fill the area, or return to the rectangle remembered
 * from before. That rectangle lives in the window's own ImGui storage as fractions of the area, so
 * it follows a change in the area's size.
 */
#include "plot_view/common/maximize_toggle.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

// The window's storage: whether a rectangle is remembered, and its fractions.
const ImGuiID kSaved = ImHashStr("vexo_unmaximized");
const ImGuiID kFraction[4] = {ImHashStr("vexo_unmaximized_x"), ImHashStr("vexo_unmaximized_y"),
                              ImHashStr("vexo_unmaximized_w"), ImHashStr("vexo_unmaximized_h")};

// Within a point and a half of the area's corner and size.
bool fills(const ImRect& r, const CentralRect& c) {
  constexpr float kSlack = 1.5f;
  return std::abs(r.Min.x - c.left) <= kSlack && std::abs(r.Min.y - c.top) <= kSlack &&
         std::abs(r.GetWidth() - c.width) <= kSlack && std::abs(r.GetHeight() - c.height) <= kSlack;
}

}  // namespace

PlotWindowPlacement toggled_maximize(ImGuiWindow* known, const CentralRect& central, ImVec2 margins,
                                     const PlotWindowPlacement& filled) {
  // A window ImGui does not know yet has no rectangle to remember, so it is just filled.
  if (!known) return filled;
  ImGuiStorage& memory = known->StateStorage;
  const ImRect now = known->Rect();
  const float w = std::max(central.width, 1.0f), h = std::max(central.height, 1.0f);
  // A window moved or resized since it was maximised no longer fills the area; the click then
  // remembers its new rectangle and fills again.
  if (memory.GetBool(kSaved) && fills(now, central)) {
    memory.SetBool(kSaved, false);
    float f[4];
    for (int i = 0; i < 4; ++i) f[i] = memory.GetFloat(kFraction[i]);
    const float outer_w = std::max(f[2] * w, 60.0f), outer_h = std::max(f[3] * h, 40.0f);
    // The placement takes a content size, so the margins that framed_window adds are removed here.
    return PlotWindowPlacement{{central.left + f[0] * w, central.top + f[1] * h},
                               true,
                               {outer_w - margins.x, outer_h - margins.y}};
  }
  const float f[4] = {(now.Min.x - central.left) / w, (now.Min.y - central.top) / h,
                      now.GetWidth() / w, now.GetHeight() / h};
  for (int i = 0; i < 4; ++i) memory.SetFloat(kFraction[i], f[i]);
  memory.SetBool(kSaved, true);
  return filled;
}

}  // namespace vexo
