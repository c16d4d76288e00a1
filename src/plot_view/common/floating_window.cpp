/*
 * Runs one frame of a floating window around a body callback. Everything about its place and size
 * is set before Begin, as ImGui requires, with one source winning: a placement, including one made
 * from a Maximise click, then a given outer rectangle, then keeping the window inside the area.
 * After Begin the caller's style is popped, the body runs if the contents are shown, and the
 * outcome is returned.
 */
#include "plot_view/common/floating_window.h"

#include <utility>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/kept_inside.h"
#include "VexoFramework/theme.h"
#include "plot_view/common/maximize_toggle.h"

namespace vexo {

namespace {

ImGuiWindowFlags frame_flags(const FloatingFrame& frame) {
  ImGuiWindowFlags flags = 0;
  if (!frame.resizable) flags |= ImGuiWindowFlags_NoResize;
  if (!frame.collapsible) flags |= ImGuiWindowFlags_NoCollapse;
  if (!frame.title_bar) flags |= ImGuiWindowFlags_NoTitleBar;
  if (!frame.scrollbar) flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (!frame.saved_settings) flags |= ImGuiWindowFlags_NoSavedSettings;
  return flags;
}

}  // namespace

FramedWindow framed_window(const std::string& name, const FloatingFrame& frame, const ImRect& area,
                           FloatingRequests requests, const std::function<void()>& body,
                           ImGuiWindowFlags extra, PushedStyle pushed) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // Read while the caller's pushed style is still in force, so a pushed WindowPadding is counted.
  const ImVec2 margins{style.WindowPadding.x * 2.0f, style.WindowPadding.y * 2.0f};
  const CentralRect central{area.Min.x, area.Min.y, area.GetWidth(), area.GetHeight()};
  std::optional<PlotWindowPlacement> none;
  // A kind without a placement slot gets a local one, so its Maximise click still works in this
  // frame.
  std::optional<PlotWindowPlacement>& placement = requests.placement ? *requests.placement : none;
  if (requests.maximize && std::exchange(*requests.maximize, false)) {
    placement = toggled_maximize(ImGui::FindWindowByName(name.c_str()), central, margins,
                                 maximized_placement(central, margins.x, margins.y));
  }
  const float scale = frame.in_points ? fw::pt(1.0f) : 1.0f;
  // These defaults apply to a window ImGui has no place for yet; a later SetNextWindow call in
  // this function replaces them.
  if (frame.centred_first) {
    ImGui::SetNextWindowPos(
        {central.left + central.width * 0.5f, central.top + central.height * 0.5f},
        ImGuiCond_FirstUseEver, {0.5f, 0.5f});
  }
  if (!frame.places_itself) {
    ImGui::SetNextWindowSize({frame.width * scale, frame.height * scale}, ImGuiCond_FirstUseEver);
  }
  ImVec2 min_size{frame.min_width * scale, frame.min_height * scale}, max_size{FLT_MAX, FLT_MAX};
  bool limited = min_size.x > 0.0f || min_size.y > 0.0f;
  if (const auto asked = std::exchange(placement, std::nullopt)) {
    ImGui::SetNextWindowPos({asked->position.x, asked->position.y}, ImGuiCond_Always);
    if (asked->force_size) {
      // The size asked for is the content's; the window adds its margins.
      const ImVec2 outer{asked->size.x + margins.x, asked->size.y + margins.y};
      ImGui::SetNextWindowSize(outer, ImGuiCond_Always);
      // Equal limits hold the window to the size asked for, even below the frame's own minimum:
      // content of 150 with margins of 16 gives 166 although the minimum may be 200.
      min_size = max_size = outer;
      limited = true;
    }
  } else if (requests.outer) {
    ImGui::SetNextWindowPos(requests.outer->Min);
    ImGui::SetNextWindowSize(requests.outer->GetSize());
  } else if (frame.kept_inside && !frame.places_itself) {
    fw::keep_window_inside(name.c_str(), area);
  }
  if (limited) ImGui::SetNextWindowSizeConstraints(min_size, max_size);
  const ImGuiWindowFlags flags = frame_flags(frame) | extra;
  bool open = true;
  bool shown = false;
  if (frame.dialog) {
    shown = fw::begin_dialog(name.c_str(), &open, flags);
  } else {
    // Without a title bar no close flag is passed, so such a window never reports closed here.
    shown = ImGui::Begin(name.c_str(), frame.title_bar ? &open : nullptr, flags);
    if (frame.under_dialogs) fw::note_floating_window();
  }
  // Popped straight after Begin, so the style shapes the window's frame but not its body. The
  // counts must match what the caller pushed.
  if (pushed.vars > 0) ImGui::PopStyleVar(pushed.vars);
  if (pushed.colours > 0) ImGui::PopStyleColor(pushed.colours);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  FramedWindow out;
  out.outer = window->Rect();
  out.dragged = GImGui->MovingWindow == window;
  if (shown) body();
  // ImGui needs End after Begin even when the contents are not shown.
  ImGui::End();
  out.closed = !open;
  out.shown = shown;
  return out;
}

}  // namespace vexo
