/*
 * Carries the steps that instrument views share in a frame, with the painting and the menu's body
 * supplied by the caller. It also converts curve colours for ImGui.
 */
#include "plot_view/instruments/instrument_frame.h"

#include <imgui_internal.h>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "plot_model/reports/lap_report_model.h"
#include "plot_view/common/view_region.h"
#include "plot_view/reports/report_cells.h"

namespace vexo {

ImU32 instrument_colour(CurveColor c, double factor) {
  return fw::to_im_u32(report_colour(scaled_curve_colour(c, factor)));
}

CurveColor instrument_curve_colour(const PlotCurve& curve, const fw::Palette& pal) {
  // The muted colour is returned as a curve colour, so callers can dim it with the same factors as
  // a curve's own.
  if (!curve.absent_channel) return curve.color;
  const fw::Color muted = pal.text_muted;
  return {muted.r, muted.g, muted.b, muted.a};
}

void instrument_frame(const InstrumentFrame& frame, PlotWindow& window, const Dataset& session,
                      const std::function<void(ImDrawList*, const ScreenBox&)>& paint) {
  // Returns before a region exists, so an empty window offers no menu and paint can count on at
  // least one curve.
  if (window.curves.empty()) {
    show_drop_hint(frame.hint);
    return;
  }
  const ViewRegion region = take_view_region(frame.prefix, window.id);
  const ImRect& r = region.rect;
  region.painter->PushClipRect(r.Min, r.Max, true);
  paint(region.painter, {r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight()});
  region.painter->PopClipRect();
  // Comes after paint has returned, so an edit of the curve list cannot change the curves while
  // they are being walked. The caller must have set the settings pointer, which is called without
  // a test.
  if (begin_view_popup(frame.prefix, window.id, region.right_clicked)) {
    frame.settings(window, session);
    end_view_popup();
  }
}

}  // namespace vexo
