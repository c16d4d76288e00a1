#pragma once
// Which panes the tiled central area shows, and the keyboard focus moving between them.

#include <optional>
#include <span>
#include <vector>

#include "session/comparison/comparison_time.h"
#include "session/shell/app_state.h"

namespace vexo {

// One kind's panes or open windows: those it lists, then its panes of the live tab.
void kind_panes(const KindReads& state, const WindowKind& kind, std::vector<PaneRef>& out);
// The panes of the kinds that tile, in the order of the kinds: plot windows in list order, the
// map when present, then the 360-degree views.
std::vector<PaneRef> tab_panes(const KindReads& state);
std::optional<PaneRef> first_pane_of_kind(const AppState& state, std::uint8_t kind);
// The panes a preset keeps, by their kinds' presets; all of them when it keeps none.
std::vector<PaneRef> preset_panes(const WindowKinds& kinds, std::span<const PaneRef> panes,
                                  LayoutPreset preset);
// Equal lists for the tile tree: lengths, kinds and ids (the map's id not compared).
bool same_panes(std::span<const PaneRef> a, std::span<const PaneRef> b);

struct PaneRect {
  PaneRef pane;
  float left = 0, top = 0, right = 0, bottom = 0;
};

// Alt+arrows: the nearest pane beyond the focused one along the axis (`dx`, `dy` one of
// them ±1); none when there is none.
std::optional<PaneRef> move_pane_focus(std::span<const PaneRect> visible, const PaneRef& focused,
                                       int dx, int dy);

}  // namespace vexo
