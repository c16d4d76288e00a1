#pragma once
// The entries of the program's own kinds of pane and window, each filled beside its window's
// glue, and what the central area, the tabs and the layout ask of the table.

#include <cstdint>
#include <optional>
#include <vector>

#include "session/layout/view_state.h"
#include "session/layout/window_kind.h"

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

// The key of a pane in a tile tree: a one-per-tab kind's panes all share id 0.
std::uint64_t pane_key_id(const WindowKinds& kinds, const PaneRef& pane);

}  // namespace vexo
