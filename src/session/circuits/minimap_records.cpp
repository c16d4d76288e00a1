/*
 * Describes the miniature as a floating-only window kind whose whole state is one open flag:
 * listing reads it to give one pane or none, and closing clears it.
 */
#include "session/circuits/minimap_records.h"

#include "session/analysis/analysis_settings.h"

namespace vexo {

namespace {

void minimap_windows(const KindReads& state, std::vector<PaneRef>& out) {
  if (state.analysis.minimap.open) out.push_back(PaneRef{kPaneMinimap, 0});
}

void minimap_close(KindState& state, std::uint64_t) {
  state.analysis.minimap.open = false;
}

}  // namespace

WindowKind minimap_records() {
  WindowKind k;
  k.id = kPaneMinimap;
  k.arrangements = kArrangeFloatingOnly;
  k.list_panes = minimap_windows;
  k.close = minimap_close;
  return k;
}

}  // namespace vexo
