// The lap strip: a panel at the bottom edge, above the status bar, while it is shown and the
// session has laps.

#include "app/laps/lap_strip_step.h"
#include "session/analysis/analysis_settings.h"
#include "session/comparison/comparison_state.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

void lap_strip_panes(const KindReads& state, std::vector<PaneRef>& out) {
  if (lap_strip_shown(state.loaded, state.view)) out.push_back(PaneRef{kPaneLapStrip, 0});
}

void lap_strip_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  lap_strip_contents(state.loaded, state.compare, state.view, state.analysis);
}

}  // namespace

WindowKind lap_strip_kind() {
  return fixed_panel_kind(kPaneLapStrip,
                          PanelPlace{.edge = PanelPlace::Edge::Bottom,
                                     .id = "lap_bar",
                                     .min_size = 20,
                                     .margins = {8, 8, 6, 6},
                                     .stage = PanelStage::Fixed},
                          lap_strip_panes, lap_strip_draw);
}

}  // namespace vexo
