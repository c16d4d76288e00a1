// The window is never restored: a layout never carries the key or the window's flag.

#include "session/map/maptiler_key_records.h"

#include "session/shell/dialog_states.h"

namespace vexo {

namespace {

void maptiler_key_windows(const KindReads& state, std::vector<PaneRef>& out) {
  if (state.dialogs.maptiler_key_open) out.push_back(PaneRef{kPaneMapKey, 0});
}

void maptiler_key_close(KindState& state, std::uint64_t) {
  state.dialogs.maptiler_key_open = false;
}

}  // namespace

WindowKind maptiler_key_records() {
  WindowKind k;
  k.id = kPaneMapKey;
  k.arrangements = kArrangeFloatingOnly;
  k.list_panes = maptiler_key_windows;
  k.close = maptiler_key_close;
  return k;
}

}  // namespace vexo
