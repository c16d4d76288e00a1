/*
 * Paints a histogram window, then handles its right-click menu. The entry point first brings the
 * window's cached distributions up to date, then gathers the plot rectangle, the settings and the
 * palette into one frame record. Curves are painted in list order from that record and the cache
 * entry at the same index. A band computed per curve gives its vertical room, and the bars, texts
 * and cursor marker are placed from it. The menu runs after the painting, so a curve removed there
 * is gone from the next frame on and never while the lists are being walked.
 */
#include "plot_view/tables/histogram_view.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "VexoFramework/color.h"
#include "VexoFramework/kept_inside.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot_background.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/tables/histogram_model.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/view_region.h"
#include "plot_view/tables/histogram_menus.h"

namespace vexo {
namespace {

using fw::Align;

constexpr fw::FontId kHistNameFont{12.0f, fw::Family::Monospace};
constexpr fw::FontId kHistLabelFont{11.0f, fw::Family::Monospace};

// What every curve of one frame draws against.
struct HistogramFrame {
  ImDrawList* painter = nullptr;
  // In screen coordinates, at least 1 px wide and high.
  ImRect plot;
  // The bounded count, not the raw setting. It must be set before bin_width() divides by it: 600
  // px over 60 bins gives 10 px a bin.
  std::size_t bins = 0;
  std::size_t curves = 0;
  bool overlay = false;
  bool percent = true;
  double cursor_time = 0.0;
  // Borrowed for the frame, like the painter and the palette; the painting functions dereference
  // all three without a null check, so histogram_plot fills them first.
  const Dataset* session = nullptr;
  const fw::Palette* palette = nullptr;  // the frame's
  float bin_width() const { return plot.GetWidth() / static_cast<float>(bins); }
};

fw::Color hist_colour(CurveColor c) {
  return {c.r, c.g, c.b, c.a};
}

ImU32 hist_scaled(CurveColor c, float factor) {
  return fw::to_im_u32(fw::scaled(hist_colour(c), factor));
}

std::string hist_name_text(const HistogramFrame& f, const PlotCurve& curve,
                           const HistogramCache& cache, bool overlaid) {
  std::string name = curve_label(*f.session, curve);
  // In bands the range is written at the band's bottom corners instead; overlaid curves share one
  // plot but each has its own range, so it goes beside the name.
  if (!overlaid) return name;
  const int d = histogram_range_decimals(cache.min, cache.max);
  return name + "   [" + histogram_range_text(cache.min, d) + " … " +
         histogram_range_text(cache.max, d) + "]";
}

void paint_hist_bars(const HistogramFrame& f, const HistogramBand& band,
                     const HistogramCache& cache, CurveColor colour) {
  // Heights are relative to this curve's own peak: with a peak of 0.2, a share of 0.05 rises to a
  // quarter of the scale. Bars of two curves therefore do not compare by height.
  const double peak = histogram_peak(cache.fractions);
  const float scale = band.bar_scale();
  const float w = f.bin_width();
  const float base = band.base();
  const ImU32 fill = hist_scaled(colour, band.bar_factor);
  // Bounded by both counts, so the index stays within the cached fractions and the bars within the
  // plot.
  const std::size_t bins = std::min(cache.fractions.size(), f.bins);
  for (std::size_t b = 0; b < bins; ++b) {
    const double share = cache.fractions[b];
    // Written as a negation so that NaN is skipped along with zero. A distribution of zeros thus
    // never reaches the division by its peak.
    if (!(share > 0.0)) continue;
    // Half a pixel is taken off each side, leaving a 1 px gap between neighbours: at 10 px a bin,
    // bin 3 runs from 30.5 to 39.5.
    const float x0 = f.plot.Min.x + static_cast<float>(b) * w + 0.5f;
    const float x1 = f.plot.Min.x + static_cast<float>(b + 1) * w - 0.5f;
    // Screen y grows downwards, so a taller bar has a smaller y0.
    const float y0 = base - static_cast<float>(share / peak) * scale;
    f.painter->AddRectFilled({x0, y0}, {x1, base}, fill, 0.0f);
  }
}

// The marker of the bin the cursor value falls in, with that bin's share.
void paint_hist_cursor(const HistogramFrame& f, const HistogramBand& band,
                       const HistogramCache& cache, const PlotCurve& curve, std::size_t i) {
  const double v = histogram_cursor_value(histogram_source(curve, *f.session), f.cursor_time);
  // A NaN or infinite value belongs to no bin, so neither marker nor label is drawn.
  if (!std::isfinite(v)) return;
  const std::size_t b = histogram_bin(v, cache.min, cache.max, f.bins);
  // The marker stands at the middle of the bin, not at the exact value: at 10 px a bin, bin 3 puts
  // it 35 px from the left edge.
  const float x = f.plot.Min.x + (static_cast<float>(b) + 0.5f) * f.bin_width();
  const ImU32 colour =
      band.overlaid ? fw::to_im_u32(hist_colour(curve.color)) : fw::to_im_u32(f.palette->cursor);
  f.painter->AddLine({x, band.top + 18.0f + band.legend}, {x, band.base()}, colour, 1.4f);
  // Kept 30 px inside the plot; a plot too narrow for that centres it.
  const float lo = f.plot.Min.x + 30.0f, hi = f.plot.Max.x - 30.0f;
  // std::clamp requires lo <= hi. A plot 50 px wide starting at 0 gives lo = 30 and hi = 20, so
  // the label goes to the centre, 25.
  const float label_x = lo <= hi ? std::clamp(x, lo, hi) : f.plot.GetCenter().x;
  // Overlaid labels would fall on one another, so each curve's sits 13 px below the previous
  // one's.
  const float label_y = band.overlaid
                            ? f.plot.Min.y + 16.0f + band.legend + 13.0f * static_cast<float>(i)
                            : band.top + 16.0f;
  // `b` was computed from the frame's bin count, so it is checked against the cached size before
  // the lookup.
  const double share = b < cache.fractions.size() ? cache.fractions[b] : 0.0;
  fw::paint_localized_text(f.painter, {label_x, label_y}, {Align::Center, Align::Min},
                           histogram_share_text(share, cache.duration, f.percent), kHistLabelFont,
                           colour);
}

void paint_hist_curve(const HistogramFrame& f, const PlotCurve& curve, const HistogramCache& cache,
                      std::size_t i) {
  const fw::Palette& pal = *f.palette;
  const HistogramBand band =
      histogram_band(i, f.curves, f.overlay, f.plot.Min.y, f.plot.GetHeight());
  // Later drawing covers earlier drawing: the bars go first, so the base line, the texts and the
  // cursor marker stay visible over them.
  paint_hist_bars(f, band, cache, curve.color);
  // Overlaid curves need the base line once, so only the first draws it; in bands every curve
  // draws its own.
  if (!band.overlaid || i == 0)
    f.painter->AddLine({f.plot.Min.x, band.base()}, {f.plot.Max.x, band.base()},
                       fw::to_im_u32(pal.grid_major), 1.0f);

  // Overlaid names take one line each, 15 px apart: curve 2 starts 33 px below the band's top.
  const float label_y = band.top + 3.0f + (band.overlaid ? 15.0f * static_cast<float>(i) : 0.0f);
  const ImU32 colour = fw::to_im_u32(hist_colour(curve.color));
  fw::paint_localized_text(f.painter, {f.plot.Min.x + 6.0f, label_y}, {Align::Min, Align::Min},
                           hist_name_text(f, curve, cache, band.overlaid), kHistNameFont, colour);
  const ImU32 peak_colour =
      band.overlaid ? hist_scaled(curve.color, 0.9f) : fw::to_im_u32(pal.plot_text);
  fw::paint_localized_text(
      f.painter, {f.plot.Max.x - 6.0f, label_y}, {Align::Max, Align::Min},
      histogram_peak_text(histogram_peak(cache.fractions), cache.duration, f.percent),
      kHistLabelFont, peak_colour);
  if (!band.overlaid) {
    const int d = histogram_range_decimals(cache.min, cache.max);
    const ImU32 axis = hist_scaled(curve.color, 0.8f);
    fw::paint_localized_text(f.painter, {f.plot.Min.x + 6.0f, band.bottom - 2.0f},
                             {Align::Min, Align::Max}, histogram_range_text(cache.min, d),
                             kHistLabelFont, axis);
    fw::paint_localized_text(f.painter, {f.plot.Max.x - 6.0f, band.bottom - 2.0f},
                             {Align::Max, Align::Max}, histogram_range_text(cache.max, d),
                             kHistLabelFont, axis);
  }
  paint_hist_cursor(f, band, cache, curve, i);
  // Separators go between bands only, so three curves get two.
  if (!band.overlaid && i + 1 < f.curves)
    f.painter->AddLine({f.plot.Min.x, band.bottom}, {f.plot.Max.x, band.bottom},
                       fw::to_im_u32(pal.grid_minor), 1.0f);
}

// The menu opens on a secondary click over the plot; primary clicks do nothing.
void histogram_context_menu(PlotWindow& w, const Dataset& session, const ImRect& plot) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The plot is painted straight into the draw list, which creates no ImGui item. Declaring its
  // rectangle here makes the layout count it and lets it receive clicks.
  ImGui::ItemSize(plot.GetSize());
  ImGui::PushID("hist_bg");
  const ImGuiID id = window->GetID(static_cast<int>(w.id));
  ImGui::PopID();
  bool open = false;
  if (ImGui::ItemAdd(plot, id)) {
    bool hovered = false, held = false;
    open = ImGui::ButtonBehavior(plot, id, &hovered, &held, ImGuiButtonFlags_MouseButtonRight);
  }
  char popup[48];
  // format_to_n writes no terminator, so one byte is held back for it and `out` marks where it
  // goes. The prefix takes 13 characters, leaving 34 for the id.
  const auto end = fmt::format_to_n(popup, sizeof popup - 1, "hist_settings{}", w.id).out;
  *end = '\0';
  if (open) ImGui::OpenPopup(popup);
  // Runs every frame, not just on the click, since an open popup has to be submitted again each
  // time. EndPopup is called only when this succeeded.
  if (!fw::begin_popup_inside_display(popup)) return;
  std::optional<CalibrationRequest> calibration;
  histogram_settings_menu(w, session, calibration);
  ImGui::EndPopup();
  // Written only when a request was made, so a frame without one does not erase a request still
  // pending.
  if (calibration) w.pending_calibration = std::move(calibration);
}

}  // namespace

void drop_channels_hint() {
  const char* text = translate("Glissez des canaux ici (depuis le panneau Canaux).",
                               "Drop channels here (from the channel panel).");
  show_centred_hint(text, ImGui::GetFont(), ImGui::GetColorU32(ImGuiCol_Text));
}

void histogram_plot(PlotWindow& w, const FrameContext& ctx, const Dataset& session,
                    double cursor_time) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Tested before the refresh, so a window that shows nothing costs no counting.
  if (window->SkipItems) return;
  if (w.curves.empty()) {
    drop_channels_hint();
    return;
  }
  refresh_histogram_caches(w, ctx, session);

  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  HistogramFrame f;
  f.painter = window->DrawList;
  // The 1 px floor keeps the rectangle from being empty or inverted when no space is left.
  f.plot = ImRect(origin, {origin.x + std::max(avail.x, 1.0f), origin.y + std::max(avail.y, 1.0f)});
  f.bins = histogram_bin_count(w.settings.hist.hist_bins);
  f.curves = w.curves.size();
  f.overlay = w.settings.hist.hist_overlay;
  f.percent = w.settings.hist.hist_percent;
  f.cursor_time = cursor_time;
  f.session = &session;
  f.palette = &frame_palette(ctx);

  // Many overlaid labels can run below the plot; the clip, intersected with the one already in
  // force, cuts them off.
  f.painter->PushClipRect(f.plot.Min, f.plot.Max, true);
  fw::paint_plot_background(f.painter, f.plot.Min, f.plot.Max);
  const std::vector<HistogramCache>& caches = w.view_caches.hist_caches;
  // Bounded by both lists: a curve without a cache entry is not painted.
  for (std::size_t i = 0; i < f.curves && i < caches.size(); ++i)
    paint_hist_curve(f, w.curves[i], caches[i], i);
  f.painter->PopClipRect();

  histogram_context_menu(w, session, f.plot);
}

}  // namespace vexo
