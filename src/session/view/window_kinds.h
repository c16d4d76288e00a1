#pragma once
// The entries of the program's own kinds of pane and window, each filled beside its window's
// glue, and what the central area, the tabs and the layout ask of the table.

#include <cstdint>
#include <optional>
#include <vector>

#include "session/view/view_state.h"
#include "session/view/window_kind.h"

namespace vexo {

constexpr unsigned preset_bit(LayoutPreset preset) {
  return 1u << static_cast<unsigned>(preset);
}

WindowKind plot_window_kind();
WindowKind map_window_kind();
WindowKind view3d_window_kind();
WindowKind view360_window_kind();
WindowKind engine_speed_window_kind();
WindowKind maptiler_key_window_kind();
WindowKind minimap_window_kind();
WindowKind rtk_window_kind();
// The main window's fixed panels, in the order they are stacked.
WindowKind menu_bar_kind();
WindowKind status_bar_kind();
WindowKind lap_strip_kind();
WindowKind channel_list_kind();
WindowKind compare_tree_kind();
WindowKind fusion_dock_kind();
WindowKind tab_bar_kind();

// A fixed panel of the main window: one pane while `list_panes` lists it, stacked at `place`,
// never tiled nor floating.
WindowKind fixed_panel_kind(std::uint8_t id, const PanelPlace& place,
                            void (*list_panes)(const KindReads&, std::vector<PaneRef>&),
                            void (*draw)(KindState&, const FrameContext&, std::uint64_t,
                                         PaneActions&));
// The panes of a panel shown in every frame.
template <std::uint8_t Kind>
void always_one_pane(const KindReads&, std::vector<PaneRef>& out) {
  out.push_back(PaneRef{Kind, 0});
}

// The key of a pane in a tile tree: a one-per-tab kind's panes all share id 0.
std::uint64_t pane_key_id(const WindowKinds& kinds, const PaneRef& pane);

}  // namespace vexo
