// The side-panel kind: a panel at the right edge in either arrangement.

#include <imgui.h>

#include <algorithm>

#include "app/layout/dummy_kinds/dummy_kinds.h"
#include "session/view/view_state.h"
#include "session/view/window_kind.h"

namespace vexo::testing {

void count_dummy_draw(std::uint8_t kind, std::uint64_t id);

namespace {

std::string panel_title(const KindReads&, std::uint64_t) {
  return "Side notes";
}

void panel_draw(KindState&, const FrameContext&, std::uint64_t id, PaneActions&) {
  count_dummy_draw(kDummyPanel, id);
  ImGui::TextUnformatted("side panel body");
}

// Looks at the kind alone, as does the erase in toggle_panel, so the two agree whatever the pane's
// id.
bool panel_open(const ViewState& view) {
  return std::any_of(view.panes.begin(), view.panes.end(),
                     [](const KindPane& p) { return p.pane.kind == kDummyPanel; });
}

// The same command opens and closes the panel. It adds a pane only when none is open, so toggling
// never makes a second one.
void toggle_panel(KindState& state) {
  if (panel_open(state.view)) {
    std::erase_if(state.view.panes, [](const KindPane& p) { return p.pane.kind == kDummyPanel; });
  } else {
    state.view.panes.push_back(KindPane{PaneRef{kDummyPanel, 0}, std::nullopt});
  }
}

bool always(const CommandState&) {
  return true;
}

// Without a palette label of its own, the palette shows the menu label. The rule holds without a
// session too, unlike the note's.
constexpr OwnCommand kSideNotes{.row = {.id = "test.side_notes",
                                        .icon = "book-a",
                                        .label = {"Notes latérales", "Side notes"},
                                        .enabled = always},
                                .run = toggle_panel};
constexpr MenuItem kPanelMenu[] = {kMenuSeparator, menu_own_row(kSideNotes)};

}  // namespace

WindowKind dummy_panel_kind() {
  WindowKind k;
  k.id = kDummyPanel;
  // With the side-panel flag alone, the pane stays out of the tiles' pane keys.
  k.arrangements = kArrangeSidePanel;
  // The id is a prefix: with pane id 0 the window is named "dummy_side0", the name the tests look
  // up.
  k.panel = PanelPlace{.edge = PanelPlace::Edge::Right, .id = "dummy_side", .size = 180.0f};
  k.title = panel_title;
  k.draw = panel_draw;
  k.menu = kPanelMenu;
  return k;
}

}  // namespace vexo::testing
