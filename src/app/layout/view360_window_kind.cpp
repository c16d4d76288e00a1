// The 360-degree views of the imported video: one pane per view, whatever the tab.

#include <fmt/format.h>

#include "app/menus/menu_bodies.h"
#include "i18n/i18n.h"
#include "session/layout/window_kinds.h"
#include "session/shell/app_state.h"

namespace vexo {

namespace {

void view360_panes(const AppState& state, std::vector<PaneRef>& out) {
  if (!state.media.video) return;
  for (const VideoView& v : state.media.video->views) {
    out.push_back(PaneRef{kPaneView360, v.view_id});
  }
}

std::string view360_title(const AppState&, std::uint64_t) {
  return fmt::format("{} · {}", translate("Vidéo", "Video"), "");
}

}  // namespace

WindowKind view360_window_kind() {
  WindowKind k;
  k.id = kPaneView360;
  k.presets = preset_bit(LayoutPreset::Video) | preset_bit(LayoutPreset::VideoGraphs);
  k.list_panes = view360_panes;
  k.title = view360_title;
  k.menu = video_view_menu;
  return k;
}

}  // namespace vexo
