/*
 * Draws one upright track per curve, filled from a base to the curve's value at the cursor. Each
 * frame, bars_plot takes the region, works out one period for all the bars, then lays out and
 * paints the curves in the window's order. Values first become fractions of the curve's range, and
 * the bar's layout turns fractions into heights, so the fill, the marks and the zero line share
 * one scale. The menu comes after the painting, outside the clip rectangle.
 */
#include "plot_view/instruments/bars_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>

#include "VexoFramework/color.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/instruments/bars_model.h"
#include "plot_model/instruments/instrument_model.h"
#include "plot_model/time/curve_decimation.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/common/view_region.h"
#include "plot_view/reports/report_menus.h"

namespace vexo {
namespace {

using fw::Align;

constexpr const char* kBarsRegion = "bars_view";
constexpr fw::FontId kBarsLabelFont{11.5f, fw::Family::Proportional};
constexpr fw::FontId kBarsValueFont{12.0f, fw::Family::Monospace};

fw::Color bars_colour(CurveColor c) {
  return {c.r, c.g, c.b, c.a};
}

ImU32 bars_scaled(CurveColor c, float factor) {
  return fw::to_im_u32(fw::scaled(bars_colour(c), factor));
}

// The order of the draw calls is the stacking order: track, fill, extremes, zero line, texts. A
// line moved before the fill would disappear under it.
void paint_bar(const fw::Palette& pal, ImDrawList* painter, const BarLayout& b, PlotCurve& curve,
               const Dataset& session, double cursor, GgPeriod period, float rect_top,
               float rect_bottom) {
  const auto [lo, hi] = instrument_range(curve, session);
  painter->AddRectFilled({b.x0, b.top}, {b.x1, b.bottom}, fw::to_im_u32(pal.plot_fill), 3.0f);
  // The stroke lies inside the track: its centre half a point in from each side.
  painter->AddRect({b.x0 + 0.5f, b.top + 0.5f}, {b.x1 - 0.5f, b.bottom - 0.5f},
                   fw::to_im_u32(pal.grid_major), 3.0f, ImDrawFlags_None, 1.0f);
  // The curve's shift is taken off the cursor before the lookup, because the samples keep their
  // unshifted times: with a shift of 2 and the cursor at 10, the value is read near 8.
  const CurveSamples samples = curve_samples(curve, session);
  const double v = value_near(samples, cursor - curve.shift_x);
  // A value at the base fills nothing (a rounded rectangle of no height would still show).
  if (const auto fill = bar_fill(v, lo, hi); fill && fill->value != fill->base) {
    const float ya = b.y(fill->value);
    const float yb = b.y(fill->base);
    // The value may lie on either side of the base, so the two heights are sorted into a top and a
    // bottom. The inset of 2 leaves the track's outline uncovered on the left and right.
    painter->AddRectFilled({b.x0 + 2.0f, std::min(ya, yb)}, {b.x1 - 2.0f, std::max(ya, yb)},
                           bars_scaled(curve.color, 0.85f), 2.0f);
  }
  // Held here so that the pyramid outlives the call below, which reads it through a raw pointer.
  const std::shared_ptr<const MinMaxPyramid> pyramid = curve_pyramid(curve, samples.values);
  if (const auto marks = bar_extremes(samples, period, pyramid.get())) {
    const ImU32 mark = bars_scaled(curve.color, 0.6f);
    // The marks reach 4 past the bar on both sides, which keeps them readable where the fill
    // covers the middle. When the lowest and highest values are equal, the two lines coincide.
    for (const double m : {marks->first, marks->second}) {
      const float y = b.y(range_fraction(m, lo, hi));
      painter->AddLine({b.x0 - 4.0f, y}, {b.x1 + 4.0f, y}, mark, 1.2f);
    }
  }
  if (const auto zero = bar_zero_fraction(lo, hi)) {
    const float y = b.y(*zero);
    painter->AddLine({b.x0, y}, {b.x1, y}, fw::to_im_u32(pal.zero_line), 1.0f);
  }
  const ImU32 colour = fw::to_im_u32(bars_colour(curve.color));
  // A long label in a narrow slot ends with an ellipsis rather than over its neighbours'.
  const std::string label =
      fw::cut_to_width(fw::font(kBarsLabelFont), curve_label(session, curve), b.slot_width - 4.0f);
  // Both texts are centred on the slot, not limited to the bar, and hang from the top and bottom
  // of the whole region, so they line up across all the bars.
  fw::paint_localized_text(painter, {b.slot_centre(), rect_top + 4.0f}, {Align::Center, Align::Min},
                           label, kBarsLabelFont, colour);
  fw::paint_localized_text(painter, {b.slot_centre(), rect_bottom - 4.0f},
                           {Align::Center, Align::Max}, value_text(v), kBarsValueFont, colour);
}

}  // namespace

void bars_plot_settings(PlotWindow& window, const Dataset& session) {
  menu_caption("Bargraph");
  ImGui::Checkbox(
      translate("Repères min/max sur la période zoomée", "Min/max marks over the zoomed period"),
      &window.settings.bars.bars_follow);
  ImGui::Separator();
  curve_list_section(window, session);
}

void bars_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session, double cursor) {
  // Leaving before the region is taken means that an empty window has no right-click menu, and
  // that the layout below is not asked to share the width among zero bars.
  if (window.curves.empty()) {
    show_drop_hint(translate("Glissez des canaux ici : une barre par canal (valeur au curseur).",
                             "Drop channels here: one bar per channel (value at cursor)."));
    return;
  }
  const ViewRegion region = take_view_region(kBarsRegion, window.id);
  const ImRect& r = region.rect;
  const GgPeriod period = bars_period(window, ctx, session);
  ImDrawList* painter = region.painter;
  painter->PushClipRect(r.Min, r.Max, true);
  const std::size_t n = window.curves.size();
  for (std::size_t i = 0; i < n; ++i) {
    const BarLayout b = bar_layout(r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight(), n, i);
    paint_bar(frame_palette(ctx), painter, b, window.curves[i], session, cursor, period, r.Min.y,
              r.Max.y);
  }
  painter->PopClipRect();
  // The popup is found by the same prefix and window id as the region. Its body may edit the curve
  // list, so it runs once the loop over the curves is over.
  if (begin_view_popup(kBarsRegion, window.id, region.right_clicked)) {
    bars_plot_settings(window, session);
    end_view_popup();
  }
}

}  // namespace vexo
