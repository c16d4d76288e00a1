#pragma once
// The right-button box zoom of the time view, from the two corners of the drag.

#include <cstddef>
#include <optional>

#include "VexoFramework/plot/transform.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

struct BoxZoom {
  XRange x;
  std::optional<YLayoutSharedFixed> y;  // the y scale fixed to the box (Ctrl)
};

// None when the box is 8 pixels wide or less. With Ctrl, a box taller than 8 pixels fixes
// the y scale when the layout is a shared one over a single area.
std::optional<BoxZoom> box_zoom_of(ImVec2 start, ImVec2 end, const fw::plot::Transform& transform,
                                   bool ctrl, const YLayout& layout, std::size_t area_count);

// Records the current bounds as a zoom step and posts the box's range (and y layout).
void apply_box_zoom(PlotWindow& window, const BoxZoom& zoom, XRange current);

}  // namespace vexo
