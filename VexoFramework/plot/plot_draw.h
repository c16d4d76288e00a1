#pragma once
// Painting one plot at the end of its frame: ground, grid, the recorded items, the linked
// cursor, the frame and the axis strips.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "VexoFramework/plot/plot.h"
#include "VexoFramework/plot/plot_store.h"

namespace vexo::fw::plot {

// Font of the tick labels and of the axis titles.
FontId tick_font();
FontId title_font();

// Heights and widths of the axis strips for a setup, with the y labels' width of the last
// frame; the data area is what is left of the rectangle.
ImRect plot_area(const ImRect& rect, const PlotSetup& setup, float y_label_width);

// The rectangle of the x title's text under the data area; empty when there is none.
ImRect x_title_rect(const PlotSetup& setup, const ImRect& area);

// Paints everything; returns the width the y tick labels need (0 without a y axis).
float paint_plot(ImDrawList* list, const PlotSetup& setup, const ImRect& rect,
                 const Transform& transform, Scratch& scratch,
                 std::optional<double> linked_cursor_x);

// The items alone, clipped to the transform's rectangle and the window's clip.
void paint_items(ImDrawList* list, const Transform& transform, Scratch& scratch);

}  // namespace vexo::fw::plot
