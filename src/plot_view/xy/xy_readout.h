#pragma once
// The value readout of the X/Y Graph mode: the X value and every Y curve's value at the cursor
// sample, top right of the plot, each Y line a click target that selects its curve.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/xy/xy_view_frame.h"

namespace vexo {

struct XyReadoutLine {
  std::string text;
  CurveColor color;
  bool struck = false;    // hidden, or not the single curve while one is chosen
  bool selected = false;  // underlined
  bool absent = false;    // the curve waits for a channel the data lacks: drawn dimmed
};

// The value at the cursor sample with three decimals, NaN without a sample or beyond the
// series; not localised.
std::string xy_readout_value(std::span<const double> series, std::optional<std::size_t> index);

// The X line, then one line per Y curve, hidden ones included, in curve order. The texts are
// in the interface language's number notation.
void xy_readout_lines(const PlotWindow& window, const Dataset& session,
                      std::optional<std::size_t> index, std::vector<XyReadoutLine>& out);

// Paints the lines and takes their clicks; a click toggles the selection, which the lines show
// from the next frame.
void paint_xy_readout(XyFrame& f);

}  // namespace vexo
