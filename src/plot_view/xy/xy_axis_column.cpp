/*
 * Draws the vertical value axes to the left of an XY plot, with ticks and numbers in each curve's
 * colour. The Y layout decides the arrangement: overlay and manual layouts give each shown curve
 * its own column, while the others put all axes on the single line beside the plot. xy_axis_margin
 * gives the width this needs, and paint_xy_axis_column spreads the axes over the frame's margin,
 * so their spacing figures belong together.
 */
#include "plot_view/xy/xy_axis_column.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/color.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"

namespace vexo {
namespace {

constexpr fw::FontId kTickFont{11.0f, fw::Family::Monospace};

fw::Color curve_colour(const PlotCurve& c) {
  return {c.color.r, c.color.g, c.color.b, c.color.a};
}

// The step the axis ticks of [a, b] are spaced by over a band `pixels` high.
double tick_step(double a, double b, double pixels) {
  // Aims at one tick per 40 pixels, within 2 to 12: a band of 200 pixels over a range of 10 gives
  // 5 intervals and a raw step of 2, which xy_nice_step then rounds.
  const double count = std::clamp(std::floor(pixels / 40.0), 2.0, 12.0);
  return xy_nice_step(std::max(b - a, 1e-12) / count);
}

void paint_axis(XyFrame& f, ImDrawList* dl, float x, std::size_t curve) {
  const XyValueRange range = f.range_of(curve);
  // Written as a negation so that a NaN limit is rejected too, along with an empty or reversed
  // range.
  if (!(range.lo < range.hi)) return;
  const XyBand band = f.bands[curve];
  const fw::plot::Transform& t = f.r.transform;
  // Screen y runs against plot y, so the difference is negative without abs.
  const double pixels = std::abs(t.screen_y(band.hi) - t.screen_y(band.lo));
  // The tick buffer belongs to the window and is shared by its axes, so its contents hold for the
  // present axis alone.
  std::vector<double>& ticks = f.w.view_caches.xy_view.ticks;
  xy_axis_ticks(range.lo, range.hi, pixels, ticks);
  if (ticks.empty()) return;
  const double step = tick_step(range.lo, range.hi, pixels);
  const int decimals = xy_tick_decimals(step);
  const ImU32 colour = fw::to_im_u32(curve_colour(f.w.curves[curve]));
  for (const double v : ticks) {
    // The value is first placed in the curve's own band in plot coordinates, then converted to
    // pixels.
    const float y = t.y_to_screen(xy_band_y(v, range.lo, range.hi, band));
    dl->AddLine({x - 3.0f, y}, {x, y}, colour, 1.0f);
    // A tick at zero computed as a tiny negative number would read -0.
    const double shown = std::abs(v) < step * 1e-9 ? 0.0 : v;
    fw::paint_localized_text(dl, {x - 5.0f, y}, {fw::Align::Max, fw::Align::Center},
                             fmt::format("{:.{}f}", shown, decimals), kTickFont, colour);
  }
}

}  // namespace

bool xy_axis_per_curve(const YLayout& layout) {
  return std::holds_alternative<YLayoutOverlay>(layout) ||
         std::holds_alternative<YLayoutManual>(layout);
}

float xy_axis_margin(const PlotWindow& window, std::size_t shown) {
  if (!xy_axis_per_curve(window.y_layout)) return 58.0f;
  // Three curves need 52 * 3 + 6 = 162 pixels. With no curve shown, the width of one column is
  // kept.
  return 52.0f * static_cast<float>(std::max<std::size_t>(shown, 1)) + 6.0f;
}

void paint_xy_axis_column(XyFrame& f) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(f.body.Min, f.body.Max, true);
  const ImRect& pr = f.r.plot_rect;
  const float column = f.body.Min.x + f.margin + 1.0f;
  dl->AddLine({column, pr.Min.y}, {column, pr.Max.y}, fw::to_im_u32(f.palette.grid_major), 1.0f);
  const std::span<const std::size_t> shown = f.shown();
  const float count = static_cast<float>(std::max<std::size_t>(shown.size(), 1));
  const bool per_curve = xy_axis_per_curve(f.w.y_layout);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    // With a margin of 162 and three curves, the axes stand at about 52.7, 105.3 and 158 pixels
    // from the left, the last just short of the line at 163.
    const float x =
        per_curve ? f.body.Min.x + static_cast<float>(k + 1) * (f.margin - 4.0f) / count : column;
    paint_axis(f, dl, x, shown[k]);
  }
  dl->PopClipRect();
}

}  // namespace vexo
