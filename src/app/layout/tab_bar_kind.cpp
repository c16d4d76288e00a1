// The tab bar: a panel at the bottom of the space the other fixed panels leave, the last of
// them; what its body asks of the tabs is carried out at once.

#include "app/layout/tab_bar_content.h"
#include "session/view/tabs.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

void tab_bar_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  apply_tab_requests(state.view, tab_bar_content(state.view));
}

}  // namespace

WindowKind tab_bar_kind() {
  return fixed_panel_kind(kPaneTabBar,
                          PanelPlace{.edge = PanelPlace::Edge::Bottom,
                                     .id = "tab_bar",
                                     .min_size = 20,
                                     .margins = {8, 8, 2, 2},
                                     .stage = PanelStage::Fixed},
                          always_one_pane<kPaneTabBar>, tab_bar_draw);
}

}  // namespace vexo
