// The X/Y view's frame: curve bookkeeping and fits, then the empty hint, the density modes,
// or the Graph mode's plot with its axis column, navigation, readout and popups.
//
// Index of this file:
//   [SECTION] Helpers
//   [SECTION] Empty state
//   [SECTION] Items of the Graph plot
//   [SECTION] Graph mode
//   [SECTION] Entry point

#include "plot_view/xy/xy_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "VexoFramework/plot_background.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/tick_labels.h"
#include "plot_model/xy/xy_fit.h"
#include "plot_model/xy/xy_model.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/xy/xy_axis_column.h"
#include "plot_view/xy/xy_density_view.h"
#include "plot_view/xy/xy_fit_window.h"
#include "plot_view/xy/xy_graph_points.h"
#include "plot_view/xy/xy_line_coverage.h"
#include "plot_view/xy/xy_navigation.h"
#include "plot_view/xy/xy_readout.h"
#include "plot_view/xy/xy_settings_popup.h"
#include "plot_view/xy/xy_view_frame.h"

namespace vexo {
namespace {

namespace plot = fw::plot;

// The vertical extent every Graph view shows at least: the bands with a small margin.
constexpr plot::Range kBandSpace{-0.02, 1.02};

// [SECTION] Helpers

fw::Color to_fw_colour(CurveColor c) {
  return {c.r, c.g, c.b, c.a};
}

plot::MarkerShape marker_shape(XyMarker marker) {
  switch (marker) {
    case XyMarker::Circle:
      return plot::MarkerShape::Circle;
    case XyMarker::Diamond:
      return plot::MarkerShape::Diamond;
    case XyMarker::Square:
      return plot::MarkerShape::Square;
    case XyMarker::Cross:
      return plot::MarkerShape::Cross;
    case XyMarker::Plus:
      return plot::MarkerShape::Plus;
    case XyMarker::Asterisk:
      return plot::MarkerShape::Asterisk;
  }
  return plot::MarkerShape::Circle;
}

// The view's area is claimed in the enclosing layout, whatever was painted in it.
void claim_area(const ImRect& body) {
  ImGui::SetCursorScreenPos(body.Min);
  ImGui::ItemSize(body.GetSize());
}

// [SECTION] Empty state

void empty_state(PlotWindow& w, const Dataset& session, const ImRect& body) {
  const char* hint =
      translate("Choisissez les canaux X et Y (clic droit), ou glissez des canaux ici.",
                "Choose the X and Y channels (right-click), or drop channels here.");
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const float wrap = std::max(body.GetWidth() - 16.0f, 1.0f);
  const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, wrap, hint);
  const ImVec2 at{body.Min.x + std::max((body.GetWidth() - text.x) * 0.5f, 0.0f),
                  body.Min.y + std::max((body.GetHeight() - text.y) * 0.5f, 0.0f)};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(body.Min, body.Max, true);
  dl->AddText(font, size, at, ImGui::GetColorU32(ImGuiCol_TextDisabled), hint, nullptr, wrap);
  dl->PopClipRect();

  claim_area(body);
  const ImGuiID id = xy_salted_id("xy_emptyx", w.id);
  bool right_click = false;
  if (ImGui::ItemAdd(body, id)) {
    bool hovered = false, held = false;
    right_click =
        ImGui::ButtonBehavior(body, id, &hovered, &held, ImGuiButtonFlags_MouseButtonRight);
  }
  xy_context_menu(w, right_click, session, 0.0, 1.0, std::nullopt);
}

// [SECTION] Items of the Graph plot

struct ViewRequests {
  std::optional<PlotBounds> pending;
  bool reset = false;
};

// What the curve's drawn points or pixels depend on: equal keys, nothing to make again.
XyCurvePointsKey curve_key(const XyFrame& f, const plot::Plot& p, std::size_t i) {
  const std::span<const double> ys = f.y_series(i);
  const XyValueRange range = f.range_of(i);
  const XyBand band = f.bands[i];
  const plot::Transform t = p.transform();
  const plot::Bounds& b = t.bounds();
  const ImRect& r = t.rect();
  return {f.x_series.data(),
          f.x_series.size(),
          f.x_curve().data_version,
          ys.data(),
          ys.size(),
          f.w.curves[i].data_version,
          {b.x.min, b.x.max, b.y.min, b.y.max},
          {r.Min.x, r.Min.y, r.Max.x, r.Max.y},
          {range.lo, range.hi, band.lo, band.hi},
          f.w.settings.xy.xy_points};
}

// The curve's points thinned for the plot's view, made again only when something they depend
// on changed: hovering a still view costs no pass over the pairs.
XyPointSpans thinned_points(XyFrame& f, const plot::Plot& p, std::size_t i) {
  XyViewBuffers& buffers = f.w.view_caches.xy_view;
  if (buffers.curves.size() < f.w.curves.size()) buffers.curves.resize(f.w.curves.size());
  XyCurvePoints& slot = buffers.curves[i];
  const std::span<const double> ys = f.y_series(i);
  const XyValueRange range = f.range_of(i);
  const XyBand band = f.bands[i];
  const plot::Transform t = p.transform();
  const XyCurvePointsKey key = curve_key(f, p, i);
  if (slot.key != key) {
    const XyScreenFold fold{t, f.w.settings.xy.xy_points, &buffers.cells};
    slot.count = xy_curve_points(f.x_series, ys, range, band, slot.xs, slot.ys, &fold).x.size();
    slot.key = key;
  }
  return {std::span<const double>(slot.xs).first(slot.count),
          std::span<const double>(slot.ys).first(slot.count)};
}

// A dense line's covered pixels for the plot's view, made again only when its points would be:
// a still view paints the runs it has, a pan by whole pixels reads them from what was
// streamed (a pan past it streams off the frame meanwhile), any other move streams the pairs
// once.
const XyCoveredLine& covered_line(XyFrame& f, const plot::Plot& p, std::size_t i, float width) {
  // The frame after a job's answer is woken by the job; the poll is for a wake that came
  // just before the answer was handed over, and for the pairs still being copied.
  constexpr double kStreamPollSeconds = 0.05;
  XyViewBuffers& buffers = f.w.view_caches.xy_view;
  if (!buffers.covers) buffers.covers = std::make_shared<XyLineCovers>();
  XyLineCovers& covers = *buffers.covers;
  if (covers.lines.size() < f.w.curves.size()) covers.lines.resize(f.w.curves.size());
  XyCoveredLine& line = covers.lines[i];
  if (xy_follow_covered_line(line, curve_key(f, p, i), f.x_series, f.y_series(i), f.range_of(i),
                             f.bands[i], p.transform(), width, f.copies, fw::context().waker)) {
    fw::context().request_repaint(kStreamPollSeconds);
  }
  return line;
}

void add_curve_items(XyFrame& f, plot::Plot& p, std::size_t i, double u, double w) {
  const PlotCurve& c = f.w.curves[i];
  const std::span<const double> ys = f.y_series(i);
  const XyValueRange range = f.range_of(i);
  const XyBand band = f.bands[i];
  const std::string label = curve_label(f.data, c);
  const fw::Color colour = to_fw_colour(c.color);
  const bool selected = f.w.selected_curve == i;
  if (f.w.settings.xy.xy_points) {
    const XyPointSpans points = thinned_points(f, p, i);
    const float radius = f.w.settings.xy.xy_point_radius + (selected ? 1.5f : 0.0f);
    p.markers(
        label, points.x, points.y,
        {marker_shape(f.w.settings.xy.xy_marker), radius, f.w.settings.xy.xy_point_filled, colour});
  } else {
    const float width = selected ? 2.6f : 1.2f;
    if (xy_line_uses_coverage(std::min(f.x_series.size(), ys.size()), p.plot_rect())) {
      const XyCoveredLine& line = covered_line(f, p, i, width);
      p.pixel_runs(label, line.runs, colour, line.extent);
    } else {
      const XyPointSpans points = thinned_points(f, p, i);
      p.line(label, points.x, points.y, {colour, width});
    }
  }
  if (c.fit_coeffs) {
    std::array<plot::Point, kXyFitPoints> fit;
    xy_fit_points(*c.fit_coeffs, u, w, range, band, fit);
    p.line("best fit", fit, {fw::scaled(colour, 0.75f), 2.0f, 8.0f});
  }
  if (!f.cursor_index) return;
  if (const auto dot = xy_pair_point(f.x_series, ys, *f.cursor_index, range, band)) {
    p.markers("curseur", std::span(&*dot, 1),
              {plot::MarkerShape::Circle, 5.0f, true, f.palette.cursor});
  }
}

// The plot's content: the view requests of this frame, then every shown curve, then the lane
// separators. Returns the view the items were made for.
plot::Bounds add_xy_graph_items(XyFrame& f, plot::Plot& p, const ViewRequests& requests) {
  if (requests.pending) {
    p.set_x_bounds({requests.pending->x_lo, requests.pending->x_hi});
    p.set_y_bounds({requests.pending->y_lo, requests.pending->y_hi});
  } else if (requests.reset) {
    p.set_x_bounds({f.x_range.lo, f.x_range.hi});
    p.set_y_bounds(kBandSpace);
  }
  const plot::Bounds view = p.bounds();
  for (const std::size_t i : f.shown()) add_curve_items(f, p, i, view.x.min, view.x.max);
  if (std::holds_alternative<YLayoutLanes>(f.w.y_layout)) {
    const std::size_t n = f.w.curves.size();
    const fw::Color minor = f.palette.grid_minor;
    for (std::size_t i = 1; i < n; ++i)
      p.hline("", static_cast<double>(i) / static_cast<double>(n), {minor, 1.0f});
  }
  return view;
}

// [SECTION] Graph mode

// Whether the view moved by two pixels or more along an axis.
bool view_moved(const plot::Bounds& a, const plot::Bounds& b, const ImRect& plot_rect) {
  const auto moved = [](plot::Range u, plot::Range v, float pixels) {
    const double pixel = u.span() / std::max(static_cast<double>(pixels), 1.0);
    return !(std::abs(u.min - v.min) < 2.0 * pixel && std::abs(u.max - v.max) < 2.0 * pixel);
  };
  return moved(a.x, b.x, plot_rect.GetWidth()) || moved(a.y, b.y, plot_rect.GetHeight());
}

plot::PlotSetup graph_setup(const XyFrame& f, float plot_left, bool decorated) {
  plot::PlotSetup s;
  s.rect = ImRect(plot_left, f.body.Min.y, f.body.Max.x, f.body.Max.y);
  s.x_title = f.x_label;
  s.muted_x_title = f.x_curve().absent_channel.has_value();
  s.show_y_axis = false;
  s.background = !decorated;
  s.grid = decorated ? plot::AxisPair{false, false} : plot::AxisPair{true, false};
  // The widget's own primary-button pan and wheel zoom stay; the right button is the box's.
  s.pan = {true, true};
  s.wheel_zoom = {true, true};
  s.include_x = plot::Range{f.x_range.lo, f.x_range.hi};
  s.include_y = kBandSpace;
  s.x_tick_label = [](double v, double step) { return value_tick_label(v, step); };
  return s;
}

std::optional<double> graph_mode(PlotWindow& w, const Dataset& session, double cursor,
                                 const ImRect& body, CopyBudget& copies,
                                 const fw::Palette& palette) {
  XyFrame f{w, session, cursor, copies, palette, body};
  const PlotCurve& x = f.x_curve();
  xy_bands(w, f.bands);
  xy_shown_curves(w, w.view_caches.xy_view.shown);
  f.x_range = {x.full_min, x.full_max};
  f.x_series = xy_samples(x, session);
  f.x_label = curve_label(session, x);

  // Layout.
  f.margin = xy_axis_margin(w, f.shown().size());
  const float plot_left =
      std::max(body.Min.x, std::min(body.Min.x + f.margin + 4.0f, body.Max.x - 60.0f));
  const bool decorated = fw::theme_has_plot_decoration();
  if (decorated) fw::paint_plot_background(ImGui::GetWindowDrawList(), body.Min, body.Max);
  const ViewRequests requests{std::exchange(w.pending_view, std::nullopt),
                              std::exchange(w.reset_view_request, false)};
  f.cursor_index = xy_cursor_index(xy_time_base(x, session), cursor);

  // The plot.
  {
    plot::Plot p(xy_salted_id("xy_plot", w.id), graph_setup(f, plot_left, decorated));
    const plot::Bounds item_view = add_xy_graph_items(f, p, requests);
    f.r = p.end();
    // The points were thinned and the fit curves drawn for the view as it stood while they
    // were added; a view the plot fitted anew at its end gets them at the next frame. Changes
    // below a pixel are left alone, or the automatic bounds would repaint forever.
    if (view_moved(item_view, f.r.bounds, f.r.plot_rect)) fw::context().request_repaint();
  }

  // Over and around the plot.
  paint_xy_axis_column(f);
  xy_box_zoom(f);
  if (f.r.hovered) xy_plot_keys(w, f.bounds(), f.x_range);
  xy_hover(f);
  paint_xy_readout(f);
  paint_xy_hint(f);
  claim_area(body);
  xy_context_menu(w, f.r.clicked(plot::Button::Right), session, f.x_range.lo, f.x_range.hi,
                  f.bounds());
  best_fit_window(w, session);
  return f.moved_cursor;
}

}  // namespace

// [SECTION] Entry point

std::optional<double> xy_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session,
                              CopyBudget& copies) {
  ImGuiWindow* imgui_window = ImGui::GetCurrentWindow();
  if (imgui_window->SkipItems) return std::nullopt;
  const ImVec2 origin = imgui_window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImRect body(origin,
                    {origin.x + std::max(avail.x, 1.0f), origin.y + std::max(avail.y, 1.0f)});

  if (!xy_prepare_curves(window)) {
    empty_state(window, session, body);
    return std::nullopt;
  }
  update_xy_fits(window, session);
  if (window.settings.xy.xy_mode != XyMode::Graph) {
    xy_density_view(window, session, ctx.cursor_s, frame_palette(ctx));
    return std::nullopt;
  }
  return graph_mode(window, session, ctx.cursor_s, body, copies, frame_palette(ctx));
}

}  // namespace vexo
