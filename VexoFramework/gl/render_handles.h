#pragma once
// What a view needs to know of the renderer to draw with it: present only when the window
// renders through OpenGL (headless frames have none).

namespace vexo::fw {

struct RenderHandles {
  bool srgb_target = false;  // the window's framebuffer encodes sRGB on write
  bool operator==(const RenderHandles&) const = default;
};

}  // namespace vexo::fw
