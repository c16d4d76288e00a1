#include "app/layout/kind_windows.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VexoFramework/dialog_stack.h"
#include "VexoFramework/kept_inside.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "session/layout/central_panes.h"
#include "session/layout/floating_layout.h"
#include "session/video/video_views.h"

namespace vexo {

namespace {

bool floats_now(const WindowKind& kind, const ViewState& view) {
  if (!kind.floating || !kind.draw) return false;
  if (kind.arrangements & kArrangeFloatingOnly) return true;
  return (kind.arrangements & kArrangeFloating) != 0 &&
         view.arrangement == WindowArrangement::Floating;
}

std::string window_name_of(const WindowKind& kind, const AppState& state, std::uint64_t id) {
  if (kind.window_name) return kind.window_name(state, id);
  const std::string title = kind.title ? kind.title(state, id) : std::string();
  return fmt::format("{}###kind{}_{}", title, kind.id, id);
}

std::vector<PaneRef> open_panes(const WindowKind& kind, const AppState& state) {
  std::vector<PaneRef> panes;
  kind_panes(state, kind, panes);
  return panes;
}

KindPane* kind_pane_of(ViewState& view, const PaneRef& pane) {
  const auto it = std::find_if(view.panes.begin(), view.panes.end(),
                               [&](const KindPane& p) { return p.pane == pane; });
  return it == view.panes.end() ? nullptr : &*it;
}

ImGuiWindowFlags frame_flags(const FloatingFrame& frame) {
  ImGuiWindowFlags flags = 0;
  if (!frame.resizable) flags |= ImGuiWindowFlags_NoResize;
  if (!frame.collapsible) flags |= ImGuiWindowFlags_NoCollapse;
  return flags;
}

void stack_panel(fw::PanelStack& panels, const PanelPlace& place, const char* id,
                 const std::function<void()>& body) {
  const fw::PanelStyle style{.size = place.size,
                             .min_size = place.min_size,
                             .resizable = place.resizable,
                             .fill = fw::current_palette().panel_fill,
                             .margins = {8, 8, 8, 8}};
  switch (place.edge) {
    case PanelPlace::Edge::Left:
      panels.left(id, style, body);
      break;
    case PanelPlace::Edge::Right:
      panels.right(id, style, body);
      break;
    case PanelPlace::Edge::Top:
      panels.top(id, style, body);
      break;
    case PanelPlace::Edge::Bottom:
      panels.bottom(id, style, body);
      break;
  }
}

}  // namespace

void apply_pane_closes(AppState& state, const PaneActions& actions) {
  for (const PaneRef& pane : actions.close) {
    if (const WindowKind* kind = state.kinds.find(pane.kind); kind && kind->close) {
      kind->close(state, pane.id);
    }
  }
  if (actions.add_video_view && state.media.video) add_video_view(*state.media.video);
}

namespace {

// `area_moved`: the central area is not the one the windows were last placed over, so the
// places kept in the tab are given again.
void show_windows_of(const WindowKind& kind, AppState& state, const FrameContext& frame,
                     const ImRect& central, bool area_moved) {
  if (!floats_now(kind, state.view)) return;
  if (!(kind.arrangements & kArrangeFloatingOnly) && !state.loaded.session) return;
  // The list may not change while its windows are drawn: closes and new panes wait.
  const std::vector<PaneRef> panes = open_panes(kind, state);
  if (panes.empty()) return;
  const FloatingFrame& style = *kind.floating;
  const float scale = style.in_points ? fw::pt(1.0f) : 1.0f;
  // Each window sees the cursor where the windows drawn before it moved it.
  FrameContext live = frame;
  live.cursor_s = state.loaded.cursor_time;
  const ScreenRect area{central.Min.x, central.Min.y, central.GetWidth(), central.GetHeight()};
  PaneActions actions;
  for (const PaneRef& pane : panes) {
    const std::string name = window_name_of(kind, state, pane.id);
    ImGui::SetNextWindowSize(ImVec2(style.width * scale, style.height * scale),
                             ImGuiCond_FirstUseEver);
    // A pane the kind keeps no record of keeps its place in the tab, which a layout restores.
    KindPane* kept = kind_pane_of(state.view, pane);
    if (kept && kept->rect && (area_moved || !ImGui::FindWindowByName(name.c_str()))) {
      const OuterRect r = outer_from_relative(*kept->rect, area);
      ImGui::SetNextWindowPos(ImVec2(r.left, r.top));
      ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
    } else if (style.kept_inside) {
      fw::keep_window_inside(name.c_str(), central);
    }
    bool open = true;
    bool shown = false;
    if (style.dialog) {
      shown = fw::begin_dialog(name.c_str(), &open, frame_flags(style));
    } else {
      shown = ImGui::Begin(name.c_str(), &open, frame_flags(style));
      fw::note_floating_window();
    }
    if (kept && area.width >= 1 && area.height >= 1) {
      const ImRect r = ImGui::GetCurrentWindow()->Rect();
      kept->rect = relative_from_outer(OuterRect{r.Min.x, r.Min.y, r.Max.x, r.Max.y}, area);
    }
    if (shown) {
      kind.draw(state, live, pane.id, actions);
      if (actions.cursor) {
        state.loaded.cursor_time = *actions.cursor;
        live.cursor_s = *actions.cursor;
      }
    }
    ImGui::End();
    if (!open) actions.close.push_back(pane);
  }
  apply_pane_closes(state, actions);
}

}  // namespace

void show_kind_windows(AppState& state, const FrameContext& frame, const ImRect& central) {
  const ScreenRect area{central.Min.x, central.Min.y, central.GetWidth(), central.GetHeight()};
  std::optional<ScreenRect>& last = state.view.central.kind_windows_area;
  const bool moved = area_changed(last, area);
  if (area.width >= 1 && area.height >= 1) last = area;
  for (const WindowKind& kind : state.kinds.all()) {
    show_windows_of(kind, state, frame, central, moved);
  }
}

void show_kind_panels(fw::PanelStack& panels, AppState& state, const FrameContext& frame) {
  PaneActions actions;
  for (const WindowKind& kind : state.kinds.all()) {
    if (!(kind.arrangements & kArrangeSidePanel) || !kind.panel || !kind.draw) continue;
    for (const PaneRef& pane : open_panes(kind, state)) {
      const std::string id = fmt::format("{}{}", kind.panel->id, pane.id);
      stack_panel(panels, *kind.panel, id.c_str(),
                  [&] { kind.draw(state, frame, pane.id, actions); });
    }
  }
  if (actions.cursor) state.loaded.cursor_time = *actions.cursor;
  apply_pane_closes(state, actions);
}

}  // namespace vexo
