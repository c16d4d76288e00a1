/*
 * Paints one needle dial per curve. For each curve, gauge_dial works out the geometry and texts
 * for its place among the others, fit_dial_texts adjusts them with sizes measured here, and
 * paint_dial turns the result into draw calls. The hint, the region, the clipping and the
 * right-click menu are left to instrument_frame, which calls back for the painting and for the
 * menu's body.
 */
#include "plot_view/instruments/gauge_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <string_view>

#include "VexoFramework/color.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_model/instruments/gauge_model.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/instruments/instrument_frame.h"
#include "plot_view/reports/report_menus.h"

namespace vexo {
namespace {

using fw::Align;

constexpr const char* kGaugeRegion = "gauge_view";
constexpr fw::FontId kGaugeEndFont{kDialEndPoints, fw::Family::Monospace};
constexpr fw::FontId kGaugeLabelFont{kDialLabelPoints, fw::Family::Proportional};

fw::FontId gauge_font(float points, bool monospace) {
  return {points, monospace ? fw::Family::Monospace : fw::Family::Proportional};
}

// The measuring callback given to fit_dial_texts. It has to build its fonts as paint_dial does,
// through gauge_font, or texts would be fitted to widths other than those drawn.
Vec2f gauge_text_size(std::string_view text, float points, bool monospace) {
  const ImVec2 s = fw::text_size(fw::font(gauge_font(points, monospace)), text);
  return {s.x, s.y};
}

// The text, or its start and an ellipsis when it is wider than `width`.
std::string fitted(const fw::FontId& id, const std::string& text, float width) {
  // The extra half keeps a text that only just exceeds the width whole: at a width of 40, one
  // measuring 40.4 is not cut.
  return fw::cut_to_width(fw::font(id), text, width + 0.5f);
}

// The points are copied because ImGui takes an array of its own vector type. Without the closed
// flag the line stays open, so the two ends of the arc are not joined.
void gauge_arc(ImDrawList* painter, const std::array<Vec2f, kDialArcPoints>& points, ImU32 colour) {
  std::array<ImVec2, kDialArcPoints> im;
  for (std::size_t i = 0; i < points.size(); ++i) im[i] = instrument_point(points[i]);
  painter->AddPolyline(im.data(), static_cast<int>(im.size()), colour, ImDrawFlags_None, 5.0f);
}

// Later calls cover earlier ones: the value's arc lies on the scale's, which has the same
// thickness, and the hub covers the needle where they meet. Optional parts are skipped one by one,
// so a dial without a needle still shows its scale, hub, label and value text.
void paint_dial(const fw::Palette& pal, ImDrawList* painter, const GaugeDial& d,
                CurveColor colour) {
  const ImU32 text = fw::to_im_u32(pal.plot_text);
  gauge_arc(painter, d.scale_arc, fw::to_im_u32(pal.grid_major));
  if (d.value_arc) gauge_arc(painter, *d.value_arc, instrument_colour(colour, 0.9));
  for (const ScreenSegment& tick : d.ticks)
    painter->AddLine(instrument_point(tick.from), instrument_point(tick.to), text, 1.4f);
  if (d.ends_shown) {
    for (const ScaleEnd* end : {&d.ends.lo, &d.ends.hi})
      fw::paint_localized_text(painter, instrument_point(end->at), {Align::Center, Align::Center},
                               std::string_view(end->text), kGaugeEndFont, text);
  }
  if (d.needle)
    painter->AddLine(instrument_point(d.needle->from), instrument_point(d.needle->to),
                     fw::to_im_u32(pal.cursor), 2.4f);
  painter->AddCircleFilled(instrument_point(d.place.centre), 3.5f, text);
  const ImU32 own = instrument_colour(colour);
  fw::paint_localized_text(painter, instrument_point(d.label_at), {Align::Center, Align::Min},
                           fitted(kGaugeLabelFont, d.label, d.label_width), kGaugeLabelFont, own);
  // The size is read from the dial after fit_dial_texts has run; the ellipsis only deals with a
  // text that is still too wide at that size.
  const fw::FontId value_font = gauge_font(d.value_points, true);
  fw::paint_localized_text(painter, instrument_point(d.value_at), {Align::Center, Align::Center},
                           fitted(value_font, d.value_text, d.value_width), value_font, own);
}

}  // namespace

void gauge_plot(PlotWindow& window, const Dataset& session, double cursor, const fw::Palette& pal) {
  const InstrumentFrame frame{
      kGaugeRegion,
      translate("Glissez des canaux ici : un cadran par canal (valeur au curseur).",
                "Drop channels here: one gauge per channel (value at cursor)."),
      gauge_plot_settings};
  // The captures are references, which works because instrument_frame calls the lambda before it
  // returns and keeps no copy. It is not called for a window without curves, so n is at least 1
  // here.
  instrument_frame(frame, window, session, [&](ImDrawList* painter, const ScreenBox& view) {
    const std::size_t n = window.curves.size();
    for (std::size_t k = 0; k < n; ++k) {
      const PlotCurve& curve = window.curves[k];
      GaugeDial dial = gauge_dial(curve, session, cursor, dial_place(view, n, k));
      // Changes the dial in place, so it belongs between building the dial and painting it.
      fit_dial_texts(dial, gauge_text_size);
      paint_dial(pal, painter, dial, instrument_curve_colour(curve, pal));
    }
  });
}

void gauge_plot_settings(PlotWindow& window, const Dataset& session) {
  menu_caption(translate("Jauges", "Gauges"));
  menu_caption(translate("Plage du cadran = min/max du canal (ou échelle fixe de la courbe).",
                         "Dial range = channel min/max (or the curve's fixed scale)."));
  ImGui::Separator();
  curve_list_section(window, session);
}

}  // namespace vexo
