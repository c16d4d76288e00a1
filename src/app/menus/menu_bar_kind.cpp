// The menu bar: a bar at the top edge, stacked before the dialogs so that a dialog its menus
// open shows in the same frame.

#include "app/menus/menu_bar.h"
#include "data/position_source.h"
#include "session/loading/loaded_session.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

// Told whether a session and a position pair exist. The command a row asked for runs on the
// whole state, which the host does once the bar is drawn.
void menu_bar_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions& actions) {
  const bool session_loaded = state.loaded.session.has_value();
  const bool position_pair =
      session_loaded && best_position_candidate(*state.loaded.session).has_value();
  if (auto asked = menu_bar(state, session_loaded, position_pair)) actions.command = asked;
}

}  // namespace

WindowKind menu_bar_kind() {
  return fixed_panel_kind(kPaneMenuBar,
                          PanelPlace{.edge = PanelPlace::Edge::Top,
                                     .id = "vexo_menu_bar",
                                     .min_size = 20,
                                     .bar = true,
                                     .margins = {8, 8, 3, 3},
                                     .stage = PanelStage::MenuBar},
                          always_one_pane<kPaneMenuBar>, menu_bar_draw);
}

}  // namespace vexo
