#pragma once
// Panels around a central area, the way a desktop shell stacks them: each panel takes a
// slice of the space the earlier ones left, the central panel fills what remains, and
// floating windows stay above them all.
//
//   PanelStack stack(viewport rect);
//   stack.top("vexo_menu_bar", {.min_size = 20, .fill = p.bar_fill, .margins = {8, 8, 3, 3}}, body);
//   stack.bottom(...); stack.left(...);
//   stack.central("central", {...}, body);   // last
//
// Sizes are points; a top or bottom panel is as high as its content was in the last frame
// (at least its minimum, exactly its size when `exact` is set). A resizable side panel keeps
// the width the user dragged it to in the toolkit's per-id memory.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "VexoFramework/color.h"

namespace vexo::fw {

struct Margins {
  float left = 0, right = 0, top = 0, bottom = 0;
};

struct PanelStyle {
  float size = 0;      // exact height/width, or the default width of a side panel
  float min_size = 0;  // least height/width
  bool exact = false;
  bool resizable = false;
  Color fill{};
  Margins margins;
  bool scroll = false;
};

class PanelStack {
 public:
  explicit PanelStack(ImRect area) : free_(area) {}

  void top(const char* id, const PanelStyle& style, const std::function<void()>& body);
  void bottom(const char* id, const PanelStyle& style, const std::function<void()>& body);
  void left(const char* id, const PanelStyle& style, const std::function<void()>& body);
  void right(const char* id, const PanelStyle& style, const std::function<void()>& body);
  // The remaining space; returns its inner rectangle (inside the margins).
  ImRect central(const char* id, const PanelStyle& style, const std::function<void()>& body);

  ImRect free_area() const { return free_; }

 private:
  enum class Side { Top, Bottom, Left, Right };
  void side_panel(Side side, const char* id, const PanelStyle& style,
                  const std::function<void()>& body);
  ImRect free_;
};

}  // namespace vexo::fw
