#pragma once
// The frame of the gauges and values views: the space left as one region, painted clipped to
// it, then the right-click menu attached to it; or, without curves, only the hint.

#include <imgui.h>

#include <functional>
#include <string_view>

#include "VexoFramework/palette.h"
#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/instruments/gauge_model.h"

namespace vexo {

struct InstrumentFrame {
  std::string_view prefix;  // of the region's and the menu's ids
  std::string_view hint;    // shown alone while the window has no curve
  void (*settings)(PlotWindow&, const Dataset&) = nullptr;  // the menu's body
};

inline ImVec2 instrument_point(Vec2f p) {
  return {p.x, p.y};
}

// A curve's colour times a factor, for ImGui.
ImU32 instrument_colour(CurveColor c, double factor = 1.0);
// The colour a curve's texts are drawn in: its own, or the muted text colour while the curve
// waits for a channel the data lacks.
CurveColor instrument_curve_colour(const PlotCurve& curve, const fw::Palette& pal);

// `paint` draws every curve of the window into the region's box with the given painter.
void instrument_frame(const InstrumentFrame& frame, PlotWindow& window, const Dataset& session,
                      const std::function<void(ImDrawList*, const ScreenBox&)>& paint);

}  // namespace vexo
