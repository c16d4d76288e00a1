#pragma once
// Decorated plot backgrounds: the Oscilloscope graticule, the Lab graph paper and the Draft
// ruled page, painted under a plot's content.

#include <imgui.h>

#include <cstdint>

namespace vexo::fw {

bool theme_has_plot_decoration();
void paint_plot_background(ImDrawList* painter, ImVec2 min, ImVec2 max);
void paint_plot_background_with(std::uint8_t palette_index, ImDrawList* painter, ImVec2 min,
                                ImVec2 max);

}  // namespace vexo::fw
