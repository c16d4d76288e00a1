#pragma once
// A formula kept from another file reads channels this one lacks: its curve stays empty, and
// every kind of plot says why instead of showing a bare plot.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// "<channel> — manquants : a, b" for each formula channel of the window's curves (the X ones
// too) whose inputs `data` lacks, each channel once, in curve order.
std::vector<std::string> missing_input_lines(const PlotWindow& w, const Dataset& data);

// Those lines, weak and centred one under the other in `rect`, clipped to it.
void paint_missing_input_lines(const PlotWindow& w, const Dataset& data, const ImRect& rect);

}  // namespace vexo
