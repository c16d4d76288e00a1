/*
 * Keeps the kinds of pane in a vector searched by id, fills the entry of a fixed panel and reduces
 * a pane to the id of its tile tree key.
 */
#include "session/view/window_kinds.h"

#include <algorithm>

namespace vexo {

bool WindowKinds::add(const WindowKind& kind) {
  if (find(kind.id)) return false;
  kinds_.push_back(kind);
  return true;
}

const WindowKind* WindowKinds::find(std::uint8_t id) const {
  const auto it =
      std::find_if(kinds_.begin(), kinds_.end(), [&](const WindowKind& k) { return k.id == id; });
  // The pointer aims into the vector: a later successful `add` may reallocate it and leave the
  // pointer dangling.
  return it == kinds_.end() ? nullptr : &*it;
}

WindowKind fixed_panel_kind(std::uint8_t id, const PanelPlace& place,
                            void (*list_panes)(const KindReads&, std::vector<PaneRef>&),
                            void (*draw)(KindState&, const FrameContext&, std::uint64_t,
                                         PaneActions&)) {
  WindowKind k;
  k.id = id;
  k.one_per_tab = true;
  k.arrangements = kArrangeSidePanel;
  k.panel = place;
  k.list_panes = list_panes;
  k.draw = draw;
  return k;
}

std::uint64_t pane_key_id(const WindowKinds& kinds, const PaneRef& pane) {
  const WindowKind* kind = kinds.find(pane.kind);
  // A pane of an unregistered kind keeps its own id.
  return kind && kind->one_per_tab ? 0 : pane.id;
}

}  // namespace vexo
