/*
 * Draws the body of a plot window and turns what happens over it into requests. Control goes from
 * plot_window_contents through plot_pane_ui and plot_body to kind_view, which picks the view for
 * the window's kind; a time the cursor should move to travels back the same way as a return value.
 * A dropped channel is only noted while the body is drawn. plot_pane_ui applies it afterwards, so
 * the curve list does not change through a drop while a view is reading it.
 */
#include "plot_view/common/plot_host.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "plot_model/common/drop_rules.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/missing_inputs_note.h"
#include "plot_view/common/title_rows.h"
#include "plot_view/instruments/bars_view.h"
#include "plot_view/instruments/gauge_view.h"
#include "plot_view/instruments/gg_view.h"
#include "plot_view/instruments/value_view.h"
#include "plot_view/reports/corner_report_view.h"
#include "plot_view/reports/delta_report_view.h"
#include "plot_view/reports/lap_report_view.h"
#include "plot_view/reports/session_stats_view.h"
#include "plot_view/reports/trend_view.h"
#include "plot_view/spectra/psd_view.h"
#include "plot_view/spectra/rainfall_view.h"
#include "plot_view/tables/histogram_view.h"
#include "plot_view/tables/table_view.h"
#include "plot_view/time/time_view.h"
#include "plot_view/views3d/time3d_view.h"
#include "plot_view/views3d/xyz_view.h"
#include "plot_view/xy/xy_view.h"

namespace vexo {
namespace {

// The eight series colours repeat: k = 8 gives the first one again.
CurveColor series_colour(std::size_t k) {
  const fw::Color c = fw::current_palette().series[k % 8];
  return {c.r, c.g, c.b, c.a};
}

// [SECTION] Views of the kinds

// The reports lay out rows of widgets and texts from the body's corner, where the body's
// outline is drawn: without a margin their first letters sit on that line.
bool laid_out_from_the_corner(PlotKind kind) {
  return kind == PlotKind::LapReport || kind == PlotKind::CornerReport ||
         kind == PlotKind::DeltaReport || kind == PlotKind::SessionStats;
}

// The time the view moved the cursor to, if it did.
std::optional<double> kind_view(PlotWindow& w, const FrameContext& ctx, const Dataset& shown,
                                DecimationShare* share, CopyBudget* copies) {
  // Lives for this call only, so without a shared budget the limit holds for one window in one
  // frame.
  CopyBudget own;
  CopyBudget& budget = copies ? *copies : own;
  const double cursor = ctx.cursor_s;
  switch (w.kind) {
    case PlotKind::Time:
      // The 3D form of a time plot takes no decimation share; only the flat one does.
      if (w.settings.time3d.fx3d) return time_plot_3d(w, ctx, shown);
      return time_plot(w, ctx, shown, share);
    case PlotKind::Xy:
      return xy_plot(w, ctx, shown, budget);
    case PlotKind::Table:
      return table_plot(w, ctx, shown);
    case PlotKind::Histogram:
      histogram_plot(w, ctx, shown, cursor);
      break;
    case PlotKind::LapReport:
      lap_report(w, ctx, shown);
      break;
    case PlotKind::CornerReport:
      corner_report(w, ctx, shown, cursor);
      break;
    case PlotKind::DeltaReport:
      delta_report(w, ctx, shown, cursor);
      break;
    case PlotKind::SessionStats:
      session_stats(w, ctx, shown);
      break;
    case PlotKind::Trend:
      trend_plot(w, ctx, shown);
      break;
    case PlotKind::Psd:
      psd_plot(w, ctx, shown, budget);
      break;
    case PlotKind::Rainfall:
      return rainfall_plot(w, ctx, shown, budget);
    case PlotKind::Xyz:
      return xyz_plot(w, ctx, shown);
    case PlotKind::Gg:
      gg_plot(w, ctx, shown, cursor);
      break;
    case PlotKind::Bars:
      bars_plot(w, ctx, shown, cursor);
      break;
    case PlotKind::Gauge:
      gauge_plot(w, shown, cursor, frame_palette(ctx));
      break;
    case PlotKind::Value:
      value_plot(w, ctx, shown, cursor);
      break;
  }
  // Reached by the kinds whose view returns no cursor time.
  return std::nullopt;
}

}  // namespace

std::optional<double> plot_window_contents(PlotWindow& w, const FrameContext& ctx,
                                           const Dataset& shown, DecimationShare* share,
                                           CopyBudget* copies) {
  plot_window_title_row(w);
  ImGui::Separator();
  return plot_pane_ui(w, ctx, shown, share, copies);
}

bool add_dropped_channel(PlotWindow& w, const Dataset& session, std::size_t channel) {
  if (std::any_of(w.curves.begin(), w.curves.end(),
                  [&](const PlotCurve& c) { return c.channel == channel; }))
    return false;
  // The colour index counts the X curves as well and is taken before the insertion: one X curve
  // and two others give index 3, the fourth colour.
  PlotCurve curve =
      new_plot_curve(channel, series_colour(w.xy_x_curves.size() + w.curves.size()), session);
  const bool x_kind = w.kind == PlotKind::Xy || w.kind == PlotKind::Xyz;
  // The order of the cases matters. In an empty XYZ window the first channel becomes X, the next
  // two are appended, and a fourth replaces the second of those two. A G-G window has no X step,
  // so its third channel already replaces the second.
  if (x_kind && w.xy_x_curves.empty()) {
    w.xy_x_curves.push_back(std::move(curve));
  } else if ((w.kind == PlotKind::Xyz || w.kind == PlotKind::Gg) && w.curves.size() >= 2) {
    w.curves[1] = std::move(curve);
  } else {
    w.curves.push_back(std::move(curve));
  }
  return true;
}

PlotWindowPlacement maximized_placement(const CentralRect& central, float margin_x,
                                        float margin_y) {
  PlotWindowPlacement p;
  p.position = {central.left, central.top};
  p.force_size = true;
  // Tested before the floor is applied, because std::max(NaN, 60) gives back NaN. With a margin of
  // 16, an area 1000 wide gives 984, and one 50 wide gives 34, raised to 60.
  const float w = central.width - margin_x, h = central.height - margin_y;
  // An area not laid out yet has no size: the floor then.
  if (!std::isfinite(w) || !std::isfinite(h)) {
    p.size = {60.0f, 30.0f};
  } else {
    p.size = {std::max(w, 60.0f), std::max(h, 30.0f)};
  }
  return p;
}

PlotBodyRequests plot_body(PlotWindow& w, const FrameContext& ctx, const Dataset& shown,
                           DecimationShare* share, CopyBudget* copies) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Leaves before PushID, so the ID stack stays balanced, and with both requests empty.
  if (window->SkipItems) return {};
  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // At least one point each way, even when no room is left.
  const ImRect zone(origin,
                    {origin.x + std::max(avail.x, 1.0f), origin.y + std::max(avail.y, 1.0f)});
  ImGui::PushID("plot_body");
  const ImGuiID zone_id = ImGui::GetID("drop_zone");
  const ImGuiPayload* dragged = ImGui::GetDragDropPayload();
  const bool channel_dragged = dragged && dragged->IsDataType(kChannelPayloadType);
  const fw::Visuals& v = fw::context().visuals;
  const bool over = channel_dragged && zone.Contains(ImGui::GetIO().MousePos);
  const fw::WidgetVisuals& look = over ? v.active : v.inactive;
  fw::Color fill = look.weak_fill, stroke = look.outline;
  // While something other than a channel is being dragged, the zone is dimmed to show that it does
  // not take it.
  if (dragged && !channel_dragged) {
    fill = fw::scaled(fill, ImGui::GetStyle().DisabledAlpha);
    stroke = fw::scaled(stroke, ImGui::GetStyle().DisabledAlpha);
  }
  // Painted before the view, which then draws on top of it.
  window->DrawList->AddRectFilled(zone.Min, zone.Max, fw::to_im_u32(fill));
  window->DrawList->AddRect(zone.Min, zone.Max, fw::to_im_u32(stroke), 0.0f, 0, look.outline_width);

  PlotBodyRequests out;
  // Indent(0) would indent by the style's whole step, so a margin of nothing is skipped.
  const ImVec2 margin =
      laid_out_from_the_corner(w.kind) ? ImGui::GetStyle().FramePadding : ImVec2{};
  // The cursor move sets the top margin of the first row only; the indent keeps every following
  // row in from the left, and must be undone by the same amount.
  ImGui::SetCursorScreenPos({origin.x, origin.y + margin.y});
  if (margin.x > 0.0f) ImGui::Indent(margin.x);
  out.cursor = kind_view(w, ctx, shown, share, copies);
  if (margin.x > 0.0f) ImGui::Unindent(margin.x);
  // The time plot names them inside its axes itself.
  if (w.kind != PlotKind::Time || w.settings.time3d.fx3d) paint_missing_input_lines(w, shown, zone);

  // Back to the corner, then the whole zone is counted as one item: what follows in the layout
  // starts below the zone, however much or little the view laid out.
  ImGui::SetCursorScreenPos(origin);
  ImGui::ItemSize(zone.GetSize());
  if (ImGui::BeginDragDropTargetCustom(zone, zone_id)) {
    // Gives the payload only in the frame where the button is released over the zone, so a drop is
    // reported once.
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kChannelPayloadType)) {
      // The size is checked before the bytes are copied out as an index; memcpy makes no demand on
      // the payload's alignment.
      if (p->DataSize == sizeof(std::size_t)) {
        std::size_t channel = 0;
        std::memcpy(&channel, p->Data, sizeof channel);
        out.dropped = channel;
      }
    }
    ImGui::EndDragDropTarget();
  }
  ImGui::PopID();
  return out;
}

std::optional<double> plot_pane_ui(PlotWindow& w, const FrameContext& ctx, const Dataset& shown,
                                   DecimationShare* share, CopyBudget* copies) {
  const PlotBodyRequests body = plot_body(w, ctx, shown, share, copies);
  // The index comes from the drag payload, so it is checked against this dataset before any use. A
  // refusal is stored in the window instead of a curve being added.
  if (const auto dropped = body.dropped; dropped && *dropped < shown.channels.size()) {
    if (auto refusal = drop_refusal(w, shown, *dropped)) {
      w.drop_refusal = std::move(refusal);
    } else {
      add_dropped_channel(w, shown, *dropped);
    }
    // The body is already drawn for this frame; the new curve or the refusal needs another one to
    // show.
    fw::context().request_repaint();
  }
  return body.cursor;
}

std::string plot_window_name(const PlotWindow& w) {
  // ImGui identifies a window by what follows "###" alone, so a changed title keeps the same
  // window, with its position and size.
  return fmt::format("{}###plot_window{}", w.title, w.id);
}

}  // namespace vexo
