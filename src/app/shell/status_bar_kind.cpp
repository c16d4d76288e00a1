// The status bar: a bar of exact height at the bottom edge, the first panel stacked around
// the central area.

#include "app/shell/status_bar.h"
#include "session/analysis/analysis_settings.h"
#include "session/loading/loaded_session.h"
#include "session/loading/session_file_read.h"
#include "session/prefs/preference_state.h"
#include "session/shell/prefs_store.h"
#include "session/status/status_line.h"
#include "session/video/vbox_clock_offset.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

// A remembered VBOX offset forgotten from the bar, and a changed interface scale, are stored.
void status_bar_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  const StatusBarRequests requests = status_bar_body(state.loaded, state.view, state.opening,
                                                     state.status, state.prefs.user.appearance);
  if (requests.forget_vbo_offset) {
    forget_vbox_offset(state.prefs, state.analysis.lap_config, state.status);
  }
  if (requests.dismiss_note) state.status.status_note.reset();
  if (requests.store_prefs) store_prefs(state.prefs, state.analysis.lap_config);
}

}  // namespace

WindowKind status_bar_kind() {
  return fixed_panel_kind(kPaneStatusBar,
                          PanelPlace{.edge = PanelPlace::Edge::Bottom,
                                     .id = "vexo_status_bar",
                                     .size = 26,
                                     .exact = true,
                                     .bar = true,
                                     .margins = {6, 6, 2, 2},
                                     .stage = PanelStage::Fixed},
                          always_one_pane<kPaneStatusBar>, status_bar_draw);
}

}  // namespace vexo
