// The fusion dock: a resizable panel at the left edge, right of the channel list, while a
// session with fusion settings is loaded and the user has opened it. The run it asks for is
// left to the frame's fusion step, which runs it once every window has had its say.

#include "app/fusion_window/fusion_dock.h"
#include "session/analysis/analysis_settings.h"
#include "session/loading/loaded_session.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

void fusion_dock_panes(const KindReads& state, std::vector<PaneRef>& out) {
  if (state.loaded.session && state.analysis.fusion && state.analysis.fusion_dock.open) {
    out.push_back(PaneRef{kPaneFusionDock, 0});
  }
}

void fusion_dock_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  AnalysisSettings& analysis = state.analysis;
  if (!state.loaded.session || !analysis.fusion) return;
  if (show_fusion_dock(analysis.fusion_dock, *state.loaded.session, *analysis.fusion)) {
    analysis.fusion_dock.run_requested = true;
  }
}

}  // namespace

WindowKind fusion_dock_kind() {
  return fixed_panel_kind(kPaneFusionDock,
                          PanelPlace{.edge = PanelPlace::Edge::Left,
                                     .id = "fusion_dock",
                                     .size = 380,
                                     .min_size = 96,
                                     .resizable = true,
                                     .stage = PanelStage::Fixed},
                          fusion_dock_panes, fusion_dock_draw);
}

}  // namespace vexo
