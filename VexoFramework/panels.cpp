/*
 * Lays out a window's panels by cutting strips off one free rectangle. Each edge panel takes its
 * strip from what earlier calls left, so call order decides which panel spans a corner, and the
 * central panel comes last because it fills the remainder. Sizes persist in the ImGui storage of
 * the window that is current at the call: a dragged width for left and right panels, last frame's
 * content height for top and bottom ones.
 */
#include "VexoFramework/panels.h"

#include <algorithm>

#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"

namespace vexo::fw {

namespace {

// Position and size are set anew every frame, so nothing is saved, and a click must not raise a
// panel over other windows.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoFocusOnAppearing;

// Draws one panel window over `rect`; returns the height its content asked for.
float draw_panel(const char* id, ImRect rect, const PanelStyle& style,
                 const std::function<void()>& body) {
  ImGui::SetNextWindowPos(rect.Min);
  ImGui::SetNextWindowSize(rect.GetSize());
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_im_vec4(style.fill));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                      ImVec2(pt(style.margins.left), pt(style.margins.top)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // ImGui's default minimum window size would otherwise enlarge very thin panels.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
  ImGuiWindowFlags flags = kPanelFlags;
  if (!style.scroll) flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  float content = 0;
  if (ImGui::Begin(id, nullptr, flags)) {
    if (body) body();
    // The cursor rests one item spacing below the last item, so that gap is taken off. With top
    // margin 8, one item of 20, spacing 4 and bottom margin 8, in pixels: 32 - 4 + 8 = 36.
    content = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + pt(style.margins.bottom);
  }
  // End is due even when Begin returned false; the height is then 0 and the caller falls back on
  // its minimum.
  ImGui::End();
  ImGui::PopStyleVar(4);
  ImGui::PopStyleColor();
  return content;
}

}  // namespace

void PanelStack::side_panel(Side side, const char* id, const PanelStyle& style,
                            const std::function<void()>& body) {
  // Fetch storage and key before drawing: both belong to the host window, and Begin makes another
  // window current.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(id);
  const bool vertical_edge = side == Side::Left || side == Side::Right;
  const float span = vertical_edge ? free_.GetWidth() : free_.GetHeight();
  float size = 0;
  if (style.exact) {
    size = pt(style.size);
  } else if (vertical_edge) {
    size = storage->GetFloat(key, pt(style.size));
  } else {
    // As high as the content was last frame, at least the minimum.
    size = std::max(storage->GetFloat(key, pt(style.min_size)), pt(style.min_size));
  }
  // The lower bound gives way when space is short, which keeps the clamp's bounds in order: a span
  // of 100 with a minimum of 150 yields 100.
  size = std::clamp(size, std::min(pt(style.min_size), span), std::max(span, 0.0f));
  ImRect rect = free_;
  // The strip and the free rectangle keep a common edge: a Left panel of 200 in 0..1000 takes
  // 0..200 and leaves 200..1000.
  switch (side) {
    case Side::Top: rect.Max.y = rect.Min.y + size; free_.Min.y = rect.Max.y; break;
    case Side::Bottom: rect.Min.y = rect.Max.y - size; free_.Max.y = rect.Min.y; break;
    case Side::Left: rect.Max.x = rect.Min.x + size; free_.Min.x = rect.Max.x; break;
    case Side::Right: rect.Min.x = rect.Max.x - size; free_.Max.x = rect.Min.x; break;
  }
  const float content = draw_panel(id, rect, style, body);
  // Left and right panels skip this because their key holds the dragged width.
  if (!vertical_edge && !style.exact) storage->SetFloat(key, content);

  if (vertical_edge && style.resizable) {
    // A thin handle on the inner edge, dragged to resize; the width is remembered per id.
    const float x = side == Side::Left ? rect.Max.x : rect.Min.x;
    // The handle reaches 3 px to either side of the edge, so it is a window of its own, submitted
    // after the panel.
    const ImRect handle(ImVec2(x - 3, rect.Min.y), ImVec2(x + 3, rect.Max.y));
    ImGui::SetNextWindowPos(handle.Min);
    ImGui::SetNextWindowSize(handle.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    const std::string handle_id = std::string(id) + "##resize";
    ImGui::Begin(handle_id.c_str(), nullptr,
                 kPanelFlags | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
    ImGui::InvisibleButton("handle", handle.GetSize());
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    }
    if (ImGui::IsItemActive()) {
      const float dx = ImGui::GetIO().MouseDelta.x;
      // A right panel grows as the pointer moves left: 300 wide with dx = -10 becomes 310.
      float next = size + (side == Side::Left ? dx : -dx);
      next = std::max(next, pt(style.min_size));
      // Takes effect next frame, when the clamp above also applies the upper limit.
      storage->SetFloat(key, next);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
  }
}

void PanelStack::top(const char* id, const PanelStyle& style, const std::function<void()>& body) {
  side_panel(Side::Top, id, style, body);
}
void PanelStack::bottom(const char* id, const PanelStyle& style,
                        const std::function<void()>& body) {
  side_panel(Side::Bottom, id, style, body);
}
void PanelStack::left(const char* id, const PanelStyle& style, const std::function<void()>& body) {
  side_panel(Side::Left, id, style, body);
}
void PanelStack::right(const char* id, const PanelStyle& style,
                       const std::function<void()>& body) {
  side_panel(Side::Right, id, style, body);
}

// Draws over the whole free rectangle but returns it less all four margins; the free rectangle
// itself is not reduced.
ImRect PanelStack::central(const char* id, const PanelStyle& style,
                           const std::function<void()>& body) {
  ImRect inner(ImVec2(free_.Min.x + pt(style.margins.left), free_.Min.y + pt(style.margins.top)),
               ImVec2(free_.Max.x - pt(style.margins.right),
                      free_.Max.y - pt(style.margins.bottom)));
  draw_panel(id, free_, style, body);
  return inner;
}

}  // namespace vexo::fw
