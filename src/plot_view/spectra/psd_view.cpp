// The PSD view's frame: the densities brought up to date (a worker computes long series while
// the last lines stay), then the plot widget with one line per shown curve, the hover
// read-out, the legend texts over the plot, and the settings menu on a right click.

#include "plot_view/spectra/psd_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/plot/plot.h"
#include "VexoFramework/plot_background.h"
#include "VexoFramework/widgets/tooltip.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/tick_labels.h"
#include "plot_model/spectra/psd_model.h"
#include "plot_view/common/view_region.h"
#include "plot_view/spectra/psd_menus.h"
#include "plot_view/tables/histogram_view.h"

namespace vexo {
namespace {

namespace plot = fw::plot;

constexpr fw::FontId kPsdLegendFont{12.0f, fw::Family::Monospace};
constexpr float kPsdLineWidth = 1.5f;

fw::Color psd_colour(CurveColor c) {
  return {c.r, c.g, c.b, c.a};
}

plot::PlotSetup psd_setup(const ImRect& body, bool decorated) {
  plot::PlotSetup s;
  s.rect = body;
  s.background = !decorated;
  s.grid = decorated ? plot::AxisPair{false, false} : plot::AxisPair{true, true};
  s.pan = {true, true};
  s.wheel_zoom = {true, true};
  s.x_tick_label = [](double v, double step) { return value_tick_label(v, step); };
  s.y_tick_label = [](double v, double step) { return value_tick_label(v, step); };
  return s;
}

// One line per shown curve with a density, in curve order.
void add_psd_lines(plot::Plot& p, const PlotWindow& w, const Dataset& session,
                   std::vector<double>& levels) {
  const std::vector<PsdCache>& caches = w.view_caches.psd_caches;
  for (std::size_t i = 0; i < w.curves.size() && i < caches.size(); ++i) {
    const PlotCurve& c = w.curves[i];
    const PsdCache& e = caches[i];
    if (c.hidden || e.frequencies.empty()) continue;
    levels.resize(e.densities.size());
    std::transform(e.densities.begin(), e.densities.end(), levels.begin(),
                   [db = w.settings.psd.psd_db](double d) { return psd_level(d, db); });
    p.line(curve_label(session, c), e.frequencies, levels, {psd_colour(c.color), kPsdLineWidth});
  }
}

// Every curve's name, hidden ones included, with why it has no line or how much of the
// series the sample cap kept.
void paint_psd_legend(const PlotWindow& w, const Dataset& session, const ImRect& plot_rect) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PushClipRect(plot_rect.Min, plot_rect.Max, true);
  const std::vector<PsdCache>& caches = w.view_caches.psd_caches;
  for (std::size_t i = 0; i < w.curves.size() && i < caches.size(); ++i) {
    const PlotCurve& c = w.curves[i];
    const ImVec2 at{plot_rect.Min.x + 56.0f,
                    plot_rect.Min.y + 4.0f + 15.0f * static_cast<float>(i)};
    fw::paint_localized_text(painter, at, {fw::Align::Min, fw::Align::Min},
                             psd_legend_text(curve_label(session, c), caches[i]), kPsdLegendFont,
                             fw::to_im_u32(psd_colour(c.color)));
  }
  painter->PopClipRect();
}

}  // namespace

void psd_plot(PlotWindow& w, const FrameContext& ctx, const Dataset& session, CopyBudget& copies) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  if (w.curves.empty()) {
    drop_channels_hint();
    return;
  }
  const PsdPeriod period = psd_effective_period(w.settings.psd.psd_follow, linked_range(w, ctx));
  const PsdRequest request{psd_effective_fft_length(w.settings.psd.psd_nfft),
                           w.settings.psd.psd_window, period};
  update_psd_caches(w.view_caches.psd_caches, w.curves, session, request, copies);
  // A worker's answer is looked for at the next frame, which must then come.
  if (std::any_of(w.view_caches.psd_caches.begin(), w.view_caches.psd_caches.end(), psd_computing))
    fw::context().request_repaint();

  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImRect body(origin,
                    {origin.x + std::max(avail.x, 1.0f), origin.y + std::max(avail.y, 1.0f)});
  const bool decorated = fw::theme_has_plot_decoration();
  if (decorated) fw::paint_plot_background(window->DrawList, body.Min, body.Max);

  plot::PlotResponse r;
  {
    ImGui::PushID("psd");
    plot::Plot p(window->GetID(static_cast<int>(w.id)), psd_setup(body, decorated));
    ImGui::PopID();
    if (p.hovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
      p.set_auto_bounds({true, true});
    std::vector<double> levels;
    add_psd_lines(p, w, session, levels);
    r = p.end();
  }
  if (r.pointer && !r.dragging()) {
    fw::tooltip(psd_readout_text(r.pointer->x, r.pointer->y, w.settings.psd.psd_db).c_str());
  }
  paint_psd_legend(w, session, r.plot_rect);
  ImGui::SetCursorScreenPos(body.Min);
  ImGui::ItemSize(body.GetSize());

  if (begin_view_popup("psd", w.id, r.clicked(plot::Button::Right))) {
    std::optional<CalibrationRequest> calibration;
    psd_plot_settings(w, period, session, calibration);
    if (calibration) w.pending_calibration = std::move(calibration);
    end_view_popup();
  }
}

}  // namespace vexo
