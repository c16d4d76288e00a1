#include "session/layout/central_panes.h"

#include <algorithm>
#include <cmath>

#include "session/layout/window_kinds.h"

namespace vexo {

void kind_panes(const AppState& state, const WindowKind& kind, std::vector<PaneRef>& out) {
  if (kind.list_panes) kind.list_panes(state, out);
  for (const KindPane& p : state.view.panes) {
    if (p.pane.kind == kind.id) out.push_back(p.pane);
  }
}

std::vector<PaneRef> tab_panes(const AppState& state) {
  std::vector<PaneRef> panes;
  for (const WindowKind& kind : state.kinds.all()) {
    if (kind.arrangements & kArrangeTile) kind_panes(state, kind, panes);
  }
  return panes;
}

std::optional<PaneRef> first_pane_of_kind(const AppState& state, std::uint8_t kind) {
  const std::vector<PaneRef> panes = tab_panes(state);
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
    if (kind && (kind->presets & preset_bit(preset)) != 0) kept.push_back(p);
  }
  if (kept.empty()) return {panes.begin(), panes.end()};
  return kept;
}

bool same_panes(std::span<const PaneRef> a, std::span<const PaneRef> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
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
    const float along = dx != 0 ? dx * (cx - fx) : dy * (cy - fy);
    const float across = dx != 0 ? std::abs(cy - fy) : std::abs(cx - fx);
    if (along <= 1.0f) continue;
    const float score = along + across / 2;
    if (!best || score < best_score) {
      best = r.pane;
      best_score = score;
    }
  }
  return best;
}

const ComparedEntry* comparison_axis_entry(const LoadedSession& loaded, const Comparison& compare) {
  for (const ComparedEntry& e : compare.compared_entries) {
    if (!std::holds_alternative<CompareMain>(e.source)) continue;
    if (!e.lap || *e.lap >= loaded.session_laps.size()) return nullptr;
    return &e;
  }
  return nullptr;
}

double session_time_of(const LoadedSession& loaded, const Comparison& compare, double t) {
  if (!compare.compare_mode) return t;
  const ComparedEntry* e = comparison_axis_entry(loaded, compare);
  return e ? t + loaded.session_laps[*e->lap].start - e->time_offset : t;
}

double shown_to_session_time(const LoadedSession& loaded, const Comparison& compare, double t) {
  if (!loaded.joined_segments.empty()) return joined_to_session_time(t, loaded.joined_segments);
  return session_time_of(loaded, compare, t);
}

double cursor_in_session_time(const LoadedSession& loaded, const Comparison& compare) {
  return session_time_of(loaded, compare, loaded.cursor_time);
}

double map_time(const LoadedSession& loaded, const Comparison& compare, double cursor_s) {
  return loaded.lap_view ? cursor_s : session_time_of(loaded, compare, cursor_s);
}

}  // namespace vexo
