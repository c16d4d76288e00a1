#pragma once
// The title rows of plot windows: the floating window's (close, maximise, Auto-zoom for X/Y,
// title) and the tiled pane's (title, close cross). Both take the controls and text style of
// the map's title row.

#include <cstdint>
#include <span>

#include "plot_model/common/plot_window.h"

namespace vexo {

// One frame-high row across the available width, the title at its left end and the
// buttons from its right end: Close clears `open`, Maximise sets `maximize_request`,
// Auto-zoom (X/Y windows only) sets `reset_view_request`.
void plot_window_title_row(PlotWindow& window);

// The title of the first window whose id is `pane_window_id` (none when no window has it),
// and the close cross at the right end, whose click sets `close`; `close` is never cleared.
void tile_plot_title_row(std::span<const PlotWindow> windows, std::uint64_t pane_window_id,
                         bool& close);

// How far a title row keeps in from each side of the current window: a window without
// padding of its own (a tiled pane) still gets the inner padding of ImGui's window titles,
// so a border drawn along its edge covers no letter and no button.
float title_row_inset();

// The tiled pane's close cross at the cursor: hover text "Fermer" in every language.
void tile_close_control(bool& close);

}  // namespace vexo
