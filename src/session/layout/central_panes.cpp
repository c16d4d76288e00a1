/*
 * Lists the panes available for tiling, filters them by layout preset and moves the focus between
 * them by direction. `tab_panes` gathers panes kind by kind through `kind_panes`, so their order
 * follows the kind registry and then each kind's own listing. The focus search works only on
 * rectangles already laid out.
 */
#include "session/layout/central_panes.h"

#include <algorithm>
#include <cmath>

#include "session/shell/kind_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

void kind_panes(const KindReads& state, const WindowKind& kind, std::vector<PaneRef>& out) {
  // A kind may supply panes through its own callback; panes held in the view state follow them.
  if (kind.list_panes) kind.list_panes(state, out);
  for (const KindPane& p : state.view.panes) {
    if (p.pane.kind == kind.id) out.push_back(p.pane);
  }
}

std::vector<PaneRef> tab_panes(const KindReads& state) {
  std::vector<PaneRef> panes;
  for (const WindowKind& kind : state.kinds.all()) {
    if (kind.arrangements & kArrangeTile) kind_panes(state, kind, panes);
  }
  return panes;
}

std::optional<PaneRef> first_pane_of_kind(const AppState& state, std::uint8_t kind) {
  const std::vector<PaneRef> panes = tab_panes(kind_reads(state));
  const auto it =
      std::find_if(panes.begin(), panes.end(), [&](const PaneRef& p) { return p.kind == kind; });
  return it == panes.end() ? std::nullopt : std::optional<PaneRef>(*it);
}

std::vector<PaneRef> preset_panes(const WindowKinds& kinds, std::span<const PaneRef> panes,
                                  LayoutPreset preset) {
  if (preset == LayoutPreset::All) return {panes.begin(), panes.end()};
  std::vector<PaneRef> kept;
  for (const PaneRef& p : panes) {
    const WindowKind* kind = kinds.find(p.kind);
    // A pane whose kind isn't registered is left out of a filtered preset.
    if (kind && (kind->presets & preset_bit(preset)) != 0) kept.push_back(p);
  }
  // A preset that matches no pane shows them all rather than an empty layout.
  if (kept.empty()) return {panes.begin(), panes.end()};
  return kept;
}

bool same_panes(std::span<const PaneRef> a, std::span<const PaneRef> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Order matters: the same panes in another sequence are not the same.
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

std::optional<PaneRef> move_pane_focus(std::span<const PaneRect> visible, const PaneRef& focused,
                                       int dx, int dy) {
  const PaneRect* from = nullptr;
  for (const PaneRect& r : visible) {
    if (r.pane == focused) from = &r;
  }
  if (!from) return std::nullopt;
  const float fx = (from->left + from->right) / 2, fy = (from->top + from->bottom) / 2;
  std::optional<PaneRef> best;
  float best_score = 0;
  for (const PaneRect& r : visible) {
    if (&r == from) continue;
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A non-zero `dx` takes precedence and `dy` is then ignored. The sign makes `along` positive
    // for panes lying in the requested direction.
    const float along = dx != 0 ? dx * (cx - fx) : dy * (cy - fy);
    const float across = dx != 0 ? std::abs(cy - fy) : std::abs(cx - fx);
    if (along <= 1.0f) continue;
    // Sideways distance costs half. Moving right from (100, 100), a centre at (300, 100) scores
    // 200 and one at (250, 300) scores 150 + 100 = 250, so the first wins. Equal scores keep the
    // earlier pane.
    const float score = along + across / 2;
    if (!best || score < best_score) {
      best = r.pane;
      best_score = score;
    }
  }
  return best;
}

}  // namespace vexo
