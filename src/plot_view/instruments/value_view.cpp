/*
 * Paints one band of texts per curve. value_plot gathers the cursor, the compared selections, the
 * datum and the window's cache into one set of inputs; value_band turns these into texts and
 * positions for each curve, and paint_band draws them. instrument_frame provides the hint, the
 * region, the clipping and the menu around that. The cache belongs to the window and lasts from
 * frame to frame, so it is swept after each frame's painting.
 */
#include "plot_view/instruments/value_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "VexoFramework/color.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_model/instruments/value_model.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/menu_helpers.h"
#include "plot_view/instruments/instrument_frame.h"
#include "plot_view/reports/report_menus.h"

namespace vexo {
namespace {

using fw::Align;

constexpr const char* kValueRegion = "value_view";

// Big digits wider than a narrow pane would run out past its left edge: they shrink to fit.
float fitted_value_size(const ValueBand& b) {
  const fw::FontId at{b.sizes.value, fw::Family::Monospace};
  // Measured at the full size and on the localized text, whose characters may differ from the raw
  // ones; value_size_within then picks the size from this width and the room there is.
  const float width = fw::text_size(fw::font(at), localize_numbers(b.value)).x;
  return value_size_within(b.sizes.value, width, b.value_room);
}

void paint_band(const fw::Palette& pal, ImDrawList* painter, const ValueBand& b,
                CurveColor colour) {
  fw::paint_localized_text(painter, instrument_point(b.name_at), {Align::Min, Align::Min},
                           std::string_view(b.name), {b.sizes.name, fw::Family::Proportional},
                           instrument_colour(colour, 0.8));
  // Anchored at its right edge and vertical middle, so digits that shrink to fit keep both in
  // place and give up space on the left.
  fw::paint_localized_text(painter, instrument_point(b.value_at), {Align::Max, Align::Center},
                           std::string_view(b.value), {fitted_value_size(b), fw::Family::Monospace},
                           instrument_colour(colour));
  // The line below is optional and dimmer than the value: 0.65 of the curve's colour, against 0.8
  // for the name and the full colour for the digits.
  if (!b.bottom.empty())
    fw::paint_localized_text(painter, instrument_point(b.bottom_at), {Align::Max, Align::Max},
                             std::string_view(b.bottom), {b.sizes.bottom, fw::Family::Monospace},
                             instrument_colour(colour, 0.65));
  if (b.separator)
    painter->AddLine(instrument_point(b.separator->from), instrument_point(b.separator->to),
                     fw::to_im_u32(pal.grid_minor), 1.0f);
}

}  // namespace

void value_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                double cursor) {
  const std::span<const ComparedEntryLabel> compared = ctx.compared;
  const InstrumentFrame frame{
      kValueRegion,
      translate("Glissez des canaux ici : valeur au curseur en gros chiffres.",
                "Drop channels here: value at cursor in big digits."),
      value_plot_settings};
  ComparedValuesCache& cache = window.view_caches.compared_values;
  // Built once, outside the loop, so that all the bands are read at the same cursor and against
  // the same datum. The cache goes in by pointer because the bands share it.
  const ValueBandInputs inputs{cursor, compared, ctx.datum, &cache};
  instrument_frame(frame, window, session, [&](ImDrawList* painter, const ScreenBox& view) {
    const std::size_t n = window.curves.size();
    for (std::size_t i = 0; i < n; ++i) {
      const PlotCurve& curve = window.curves[i];
      paint_band(frame_palette(ctx), painter, value_band(curve, session, inputs, view, n, i),
                 instrument_curve_colour(curve, frame_palette(ctx)));
    }
  });
  // Runs when the bands have made their lookups for this frame, not between two of them. It is
  // also reached when the window has no curves, as instrument_frame then returns early after the
  // hint.
  sweep_compared_values(cache);
}

void value_plot_settings(PlotWindow& window, const Dataset& session) {
  menu_caption(translate("Affichage de valeurs", "Display value"));
  curve_list_section(window, session);
}

}  // namespace vexo
