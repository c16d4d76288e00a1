/*
 * Draws one lap statistic per curve as a line across the laps, with lap labels below and a readout
 * at the top right. trend_plot covers the view with one invisible button, gets the table of
 * statistics and packs the geometry, lap count and hovered lap into a TrendFrame that the drawing
 * helpers only read. Labels, hover line and curve points all take their x from tr_lap_x, which
 * keeps them aligned. Without curves, or with fewer than two laps, a message takes the plot's
 * place. A click leaves the lap's time span in the window as a pending range, and the settings
 * popup comes last, after the clip is popped.
 */
#include "plot_view/reports/trend_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/reports/lap_stats.h"
#include "plot_model/reports/trend_model.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/reports/report_menus.h"

namespace vexo {
namespace {

ImU32 tr_colour(CurveColor c) {
  return fw::to_im_u32({c.r, c.g, c.b, c.a});
}

// Text whose top-right corner sits at `corner`.
void tr_text_right(ImDrawList* dl, ImFont* font, ImVec2 corner, ImU32 colour,
                   std::string_view text) {
  // Measured in the font it is drawn with, or the right edge would not line up: a corner at x 500
  // and a text 120 wide start it at 380.
  const ImVec2 size = fw::text_size(font, text);
  fw::draw_text(dl, font, {corner.x - size.x, corner.y}, colour, text);
}

void tr_message(const fw::Palette& pal, ImDrawList* dl, const ImRect& area, const char* text) {
  fw::paint_centred_wrapped(dl, fw::font(fw::context().text_styles.body), area, fw::pt(8.0f),
                            fw::widget_color(pal.text_muted), text);
}

// The geometry of one frame, built in trend_plot once there are curves and at least two laps.
struct TrendFrame {
  ImRect area;  // the whole view, which takes the pointer
  ImRect plot;  // where the laps and the curves go
  // At least 2 here; tr_readout relies on it when it takes laps - 1.
  std::size_t laps = 0;
  // Empty while the pointer is off the view: no hover line is drawn then, and the readout falls
  // back to the last lap.
  std::optional<std::size_t> hovered;
};

float tr_lap_x(const TrendFrame& f, std::size_t i) {
  return trend_lap_x(f.plot.Min.x, f.plot.GetWidth(), i, f.laps);
}

void tr_grid_and_labels(const fw::Palette& p, ImDrawList* dl, const TrendFrame& f,
                        std::span<const Lap> laps, std::size_t lap_count) {
  const ImU32 grid = fw::to_im_u32(p.grid_major);
  // The lines mark quarters of the height, not values, since each curve has its own scale.
  for (const float q : {0.25f, 0.5f, 0.75f}) {
    const float y = f.plot.Min.y + f.plot.GetHeight() * q;
    dl->AddLine({f.plot.Min.x, y}, {f.plot.Max.x, y}, grid, fw::pt(1.0f));
  }
  // Labels are thinned by this step, which must be above 0 for the loop to end: a step of 3 over
  // 10 laps labels indices 0, 3, 6 and 9.
  const std::size_t step = trend_label_step(f.laps);
  const ImU32 text = fw::to_im_u32(p.plot_text);
  for (std::size_t i = 0; i < f.laps; i += step) {
    // Anchored by its bottom to the view's edge, in the 24 pt margin that trend_plot leaves under
    // the plot.
    fw::paint_localized_text(dl, {tr_lap_x(f, i), f.area.Max.y - fw::pt(4.0f)},
                             {fw::Align::Center, fw::Align::Max}, lap_label(laps[i], lap_count),
                             fw::FontId{10.5f, fw::Family::Monospace}, text);
  }
  if (f.hovered) {
    const float x = tr_lap_x(f, *f.hovered);
    dl->AddLine({x, f.plot.Min.y}, {x, f.plot.Max.y}, fw::to_im_u32(fw::scaled(p.cursor, 0.6f)),
                fw::pt(1.0f));
  }
}

void tr_curves(ImDrawList* dl, const TrendFrame& f, const PlotWindow& w,
               const LapStatsTable& stats) {
  std::vector<ImVec2> points;
  // Curves and table are paired by index; the shorter of the two sets the limit.
  const std::size_t curves = std::min(w.curves.size(), stats.size());
  for (std::size_t k = 0; k < curves; ++k) {
    const std::vector<double> values = trend_values(stats[k], w.settings.trend.trend_stat);
    const TrendRange range = trend_range(values);
    points.clear();
    const std::size_t n = std::min(values.size(), f.laps);
    for (std::size_t i = 0; i < n; ++i) {
      // A lap without a finite value gets no point, and the line joins its neighbours straight
      // across the gap.
      if (!std::isfinite(values[i])) continue;
      // The share of the curve's own range, 0 at the bottom: with a range of 80 to 120, a value of
      // 90 gives 0.25, which is 50 px above the bottom of a 200 px plot. Screen y grows downwards,
      // hence the subtraction.
      const double share = (values[i] - range.low) / (range.high - range.low);
      points.push_back(
          {tr_lap_x(f, i), f.plot.Max.y - static_cast<float>(share) * f.plot.GetHeight()});
    }
    const ImU32 colour = tr_colour(w.curves[k].color);
    // A lone point makes no line but still gets its dot below.
    if (points.size() >= 2)
      dl->AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_None,
                      fw::pt(1.6f));
    for (const ImVec2 at : points) dl->AddCircleFilled(at, fw::pt(2.6f), colour);
  }
}

void tr_readout(ImDrawList* dl, const TrendFrame& f, const PlotWindow& w, const FrameContext& ctx,
                const Dataset& session, const LapStatsTable& stats) {
  const std::size_t lap = f.hovered.value_or(f.laps - 1);
  ImFont* font = fw::font(fw::FontId{12.0f, fw::Family::Monospace});
  const float right = f.area.Max.x - fw::pt(8.0f);
  tr_text_right(dl, font, {right, f.area.Min.y + fw::pt(4.0f)},
                fw::to_im_u32(frame_palette(ctx).plot_text),
                trend_readout_title(ctx.laps[lap], session_lap_count(ctx)));
  const std::size_t curves = std::min(w.curves.size(), stats.size());
  for (std::size_t k = 0; k < curves; ++k) {
    // A curve whose statistics stop before this lap passes NaN on, so its line stays in the
    // readout and the rows below keep their places.
    const double value = lap < stats[k].size()
                             ? trend_value(stats[k][lap], w.settings.trend.trend_stat)
                             : std::numeric_limits<double>::quiet_NaN();
    // Rows start 20 pt down, under the title, and follow every 15 pt: 20, 35, 50. Those that run
    // past the view are cut by the caller's clip.
    const float y = f.area.Min.y + fw::pt(20.0f + 15.0f * static_cast<float>(k));
    tr_text_right(
        dl, font, {right, y}, tr_colour(w.curves[k].color),
        trend_readout_line(curve_label(session, w.curves[k]), w.settings.trend.trend_stat, value));
  }
}

}  // namespace

void trend_plot(PlotWindow& w, const FrameContext& ctx, const Dataset& session) {
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  if (win->SkipItems) return;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // InvisibleButton asserts on a zero size, so a collapsed pane still gets 1 by 1.
  const ImVec2 size{std::max(avail.x, 1.0f), std::max(avail.y, 1.0f)};
  ImGui::PushID("trend_plot");
  ImGui::PushID(static_cast<int>(w.id));
  const bool clicked = ImGui::InvisibleButton("area", size);
  const bool hovered = ImGui::IsItemHovered();
  const bool open_menu = hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  ImGui::PopID();
  ImGui::PopID();

  ImDrawList* dl = win->DrawList;
  const ImRect area(origin, {origin.x + size.x, origin.y + size.y});
  const char* message = nullptr;
  if (w.curves.empty()) {
    message = translate("Glissez des canaux ici : une statistique par lap, tracée par lap.",
                        "Drop channels here: one statistic per lap, plotted per lap.");
  } else if (ctx.laps.size() < 2) {
    message = translate(
        "Définissez des laps (Séance → Laps…) : la tendance trace une valeur par "
        "lap.",
        "Define laps (Session → Laps…): the trend plots one value per lap.");
  }
  dl->PushClipRect(area.Min, area.Max, true);
  if (message) {
    tr_message(frame_palette(ctx), dl, area, message);
  } else {
    const LapStatsTable stats = lap_stats_cache(w, session, ctx.laps);
    const ImRect plot({area.Min.x + fw::pt(14.0f), area.Min.y + fw::pt(10.0f)},
                      {area.Max.x - fw::pt(14.0f), area.Max.y - fw::pt(24.0f)});
    const std::size_t laps = ctx.laps.size();
    // Only x is handed over, so pointing at the label margin or above the plot picks a lap as
    // well.
    const std::optional<std::size_t> over =
        hovered ? std::optional(trend_hovered_lap(ImGui::GetIO().MousePos.x, plot.Min.x,
                                                  plot.GetWidth(), laps))
                : std::nullopt;
    const TrendFrame f{area, plot, laps, over};
    tr_grid_and_labels(frame_palette(ctx), dl, f, ctx.laps, session_lap_count(ctx));
    tr_curves(dl, f, w, stats);
    tr_readout(dl, f, w, ctx, session, stats);
    // The lap's span is left as a request in the window; nothing is zoomed here.
    if (clicked && f.hovered) {
      const Lap& lap = ctx.laps[*f.hovered];
      w.pending_time_range = XRange{lap.start, lap.end};
    }
  }
  dl->PopClipRect();
  // Called on every frame, message or not, because ImGui closes a popup that is not submitted
  // again.
  trend_context_menu(w, open_menu, session);
}

}  // namespace vexo
