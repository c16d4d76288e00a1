// The comparison tree: a resizable panel at the right edge while a session is compared.

#include "app/comparison/comparison_window.h"
#include "app/ui/ui_state.h"
#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

void compare_tree_panes(const KindReads& state, std::vector<PaneRef>& out) {
  if (state.loaded.session && state.compare.compare_mode) {
    out.push_back(PaneRef{kPaneCompareTree, 0});
  }
}

// What the tree asked is carried out once it is drawn, so the list never changes under it.
void compare_tree_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  const ComparisonActions actions =
      show_comparison_window(state.loaded, state.compare, state.ui->file_dialogs.get());
  apply_comparison_actions(state.loaded, state.compare, state.view, state.status,
                           state.analysis.lap_config, actions);
}

}  // namespace

WindowKind compare_tree_kind() {
  return fixed_panel_kind(kPaneCompareTree,
                          PanelPlace{.edge = PanelPlace::Edge::Right,
                                     .id = "compare_tree",
                                     .size = 260,
                                     .min_size = 96,
                                     .resizable = true,
                                     .stage = PanelStage::Fixed},
                          compare_tree_panes, compare_tree_draw);
}

}  // namespace vexo
