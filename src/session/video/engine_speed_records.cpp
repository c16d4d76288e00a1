// The estimator's open flag and settings travel with the layout's analyser settings.

#include "session/video/engine_speed_records.h"

#include "session/analysis/analysis_settings.h"

namespace vexo {

namespace {

void engine_speed_windows(const KindReads& state, std::vector<PaneRef>& out) {
  if (state.analysis.analyseur.open) out.push_back(PaneRef{kPaneEngineSpeed, 0});
}

void engine_speed_close(KindState& state, std::uint64_t) {
  state.analysis.analyseur.open = false;
}

}  // namespace

WindowKind engine_speed_records() {
  WindowKind k;
  k.id = kPaneEngineSpeed;
  k.arrangements = kArrangeFloatingOnly;
  k.list_panes = engine_speed_windows;
  k.close = engine_speed_close;
  return k;
}

}  // namespace vexo
