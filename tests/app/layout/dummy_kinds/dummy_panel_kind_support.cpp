// The side-panel kind: a panel at the right edge in either arrangement.

#include <imgui.h>

#include "app/layout/dummy_kinds/dummy_kinds.h"
#include "session/shell/app_state.h"

namespace vexo::testing {

void count_dummy_draw(std::uint8_t kind, std::uint64_t id);

namespace {

std::string panel_title(const AppState&, std::uint64_t) {
  return "Side notes";
}

void panel_draw(AppState&, const FrameContext&, std::uint64_t id, PaneActions&) {
  count_dummy_draw(kDummyPanel, id);
  ImGui::TextUnformatted("side panel body");
}

}  // namespace

WindowKind dummy_panel_kind() {
  WindowKind k;
  k.id = kDummyPanel;
  k.arrangements = kArrangeSidePanel;
  k.panel = PanelPlace{.edge = PanelPlace::Edge::Right, .id = "dummy_side", .size = 180.0f};
  k.title = panel_title;
  k.draw = panel_draw;
  return k;
}

}  // namespace vexo::testing
