#include "VexoFramework/gl/paint_callback.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "VexoFramework/context.h"

namespace vexo::fw {
namespace {

struct FramebufferRect {
  GLint x = 0, y = 0;
  GLsizei width = 0, height = 0;
};

// A rectangle in ImGui's points to GL's window coordinates, whose origin is bottom-left.
FramebufferRect to_framebuffer(const ImDrawData& draw, ImVec2 min, ImVec2 max) {
  const ImVec2 scale = draw.FramebufferScale;
  const float fb_height = draw.DisplaySize.y * scale.y;
  const float x0 = std::floor((min.x - draw.DisplayPos.x) * scale.x + 0.5f);
  const float x1 = std::floor((max.x - draw.DisplayPos.x) * scale.x + 0.5f);
  const float y0 = std::floor((min.y - draw.DisplayPos.y) * scale.y + 0.5f);
  const float y1 = std::floor((max.y - draw.DisplayPos.y) * scale.y + 0.5f);
  FramebufferRect rect;
  rect.x = static_cast<GLint>(x0);
  rect.y = static_cast<GLint>(fb_height - y1);
  rect.width = static_cast<GLsizei>(std::max(x1 - x0, 0.0f));
  rect.height = static_cast<GLsizei>(std::max(y1 - y0, 0.0f));
  return rect;
}

// The scissor is the command's clip rectangle (the view clipped by its window); the
// queued function itself sets the viewport to the whole view.
void run_paint_callback(const ImDrawList*, const ImDrawCmd* cmd) {
  const ImDrawData* draw = ImGui::GetDrawData();
  auto& queued = context().paint_callbacks;
  const auto index = reinterpret_cast<std::uintptr_t>(cmd->UserCallbackData);
  if (draw == nullptr || index >= queued.size() || !queued[index]) return;
  const FramebufferRect clip =
      to_framebuffer(*draw, {cmd->ClipRect.x, cmd->ClipRect.y}, {cmd->ClipRect.z, cmd->ClipRect.w});
  if (clip.width <= 0 || clip.height <= 0) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(clip.x, clip.y, clip.width, clip.height);
  queued[index]();
}

}  // namespace

void add_paint_callback(ImDrawList& list, ImVec2 min, ImVec2 max, std::function<void()> paint) {
  if (!paint || !(max.x > min.x) || !(max.y > min.y)) return;
  auto& queued = context().paint_callbacks;
  // The list may grow while the frame is built: the draw command keeps an index, not a
  // pointer into it.
  const std::uintptr_t index = queued.size();
  queued.push_back([min, max, paint = std::move(paint)] {
    if (const ImDrawData* draw = ImGui::GetDrawData()) {
      const FramebufferRect view = to_framebuffer(*draw, min, max);
      glViewport(view.x, view.y, view.width, view.height);
    }
    paint();
  });
  list.PushClipRect(min, max, true);
  list.AddCallback(run_paint_callback, reinterpret_cast<void*>(index));
  list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  list.PopClipRect();
}

}  // namespace vexo::fw
