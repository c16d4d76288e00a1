#pragma once
// The Smooth and Percent modes of the X/Y view: the pairs of the X curve and the first Y curve
// counted into a grid over their value ranges, drawn as a heat map or as shares per cell.

#include <cstdint>
#include <string>

#include "VexoFramework/palette.h"
#include "analysis/heat_color.h"
#include "data/dataset.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

// After the view's bookkeeping (an X curve and a Y curve exist): plot, cells, cursor ring
// and share, settings popup, coefficients window.
void xy_density_view(PlotWindow& window, const Dataset& session, double cursor_time,
                     const fw::Palette& palette);

// A cell's share of the counted pairs in percent, one decimal, in the language's notation.
std::string xy_cell_share_text(std::uint32_t count, std::uint64_t total);

// The fill of a Smooth cell: the heat ramp at sqrt(count / fullest), at most 1.
PremulRgba xy_density_color(std::uint32_t count, std::uint32_t max_count);

}  // namespace vexo
