// The colours handed to ImGui: premultiplied bytes made straight.

#include <imgui.h>

#include "VexoFramework/color.h"

namespace vexo::fw {

namespace {

std::uint8_t unpremultiply(std::uint8_t v, std::uint8_t a) {
  if (a == 0) return 0;
  const unsigned x = (static_cast<unsigned>(v) * 255u + a / 2u) / a;
  return static_cast<std::uint8_t>(x > 255u ? 255u : x);
}

}  // namespace

ImU32 to_im_u32(Color c) {
  return IM_COL32(unpremultiply(c.r, c.a), unpremultiply(c.g, c.a), unpremultiply(c.b, c.a), c.a);
}

ImVec4 to_im_vec4(Color c) {
  return ImGui::ColorConvertU32ToFloat4(to_im_u32(c));
}

}  // namespace vexo::fw
