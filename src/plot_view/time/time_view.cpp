/*
 * Draws one time window for one frame and turns the user's input into changes of its PlotWindow.
 * time_plot builds a TimeFrame, through which the helpers pass their results along: the items step
 * settles the x bounds and stores t0 and t1, the widget's response lands in r, and the gestures,
 * keys and painters work from these. The order matters, with x bounds before curves, curves before
 * y bounds, and pointer and key moves before the readout. A range still in pending_x_range after
 * the plot is drawn waits for the next call.
 */
#include "plot_view/time/time_view.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/context.h"
#include "VexoFramework/kept_inside.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot_store.h"
#include "VexoFramework/plot_background.h"
#include "analysis/y_range.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/common/fitted_range.h"
#include "plot_model/common/tick_labels.h"
#include "plot_model/time/curve_decimation.h"
#include "plot_model/time/time_readout.h"
#include "plot_model/time/view_decimation.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/missing_inputs_note.h"
#include "plot_view/time/box_zoom.h"
#include "plot_view/time/minmax_window.h"
#include "plot_view/time/time_commands.h"
#include "plot_view/time/time_compare.h"
#include "plot_view/time/time_settings_popup.h"
#include "plot_view/time/time_view_frame.h"

namespace vexo {
namespace {

namespace plot = fw::plot;

constexpr fw::Color kCutColor = fw::opaque(224, 48, 48);

// With SingleCross the line appears only while no curve is selected; with MultipleCross it is not
// drawn.
bool cursor_line_shown(const TimeFrame& f) {
  switch (f.w.settings.time.cursor_mode) {
    case CursorMode::Vertical:
    case CursorMode::Horizontal:
    case CursorMode::Intersection:
      return true;
    case CursorMode::SingleCross:
      return f.selected() == nullptr;
    case CursorMode::MultipleCross:
      break;
  }
  return false;
}

// Minimum, maximum and average are figures stored in the curve rather than taken from the view, so
// panning and zooming do not enter into them.
double ref_line_level(const PlotCurve& c, const RefLine& line) {
  return std::visit(
      [&](const auto& l) -> double {
        using L = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<L, RefLineMin>) return c.full_min;
        if constexpr (std::is_same_v<L, RefLineMax>) return c.full_max;
        if constexpr (std::is_same_v<L, RefLineAvg>) return c.mean;
        if constexpr (std::is_same_v<L, RefLineCustom>) return l.value;
      },
      line);
}

// [SECTION] Items of the plot

void add_session_curves(TimeFrame& f, plot::Plot& p, std::vector<plot::Point>& pts) {
  // Handles the curves together, with the frame's share, before the loop asks for each curve's own
  // cache over the same span and width.
  decimate_view_curves(f.w.curves, f.data, f.t0, f.t1, f.w.plot_width, f.share);
  const PlotCurve* selected = f.selected();
  for (std::size_t i = 0; i < f.w.curves.size(); ++i) {
    PlotCurve& c = f.w.curves[i];
    if (c.hidden) continue;
    const DecimationRef cache = decimate_curve(c, f.data, f.t0, f.t1, f.w.plot_width);
    // The buffer belongs to the caller and is refilled for each curve, so its capacity is reused.
    pts.clear();
    pts.reserve(cache->points.size());
    for (const CurvePoint& q : cache->points) pts.push_back({f.x_of(q.x), f.plot_y(i, q.y)});
    const fw::Color colour = to_fw(c.color);
    p.line(curve_label(f.data, c), pts, {colour, &c == selected ? 2.8f : 1.2f});
    for (const RefLine& line : c.ref_lines) {
      // The level goes through the same plot_y as the points, so the line follows its curve's own
      // scale or band.
      p.hline("", f.plot_y(i, ref_line_level(c, line)), {fw::scaled(colour, 0.55f), 1.0f, 6.0f});
    }
  }
}

void add_compared_curves(TimeFrame& f, plot::Plot& p, std::vector<plot::Point>& pts) {
  // The x bounds are settled before this call, so re-zeroing follows the view of this frame,
  // including a zoom just applied.
  const double view_lo = p.bounds().x.min;
  const double view_hi = p.bounds().x.max;
  for (std::size_t i = 0; i < f.w.curves.size(); ++i) {
    const PlotCurve& c = f.w.curves[i];
    if (c.hidden) continue;
    const bool rezero = curve_is_rezeroed(f.w, f.data, c);
    for (std::size_t k = 0; k < f.traces.size(); ++k) {
      const ComparedTrace& t = f.traces[k];
      const auto samples = trace_samples(c, f.data, t);
      if (!samples) continue;
      const auto& pairs = f.axis.trace_pairs[k];
      double datum = 0.0;
      if (rezero) {
        // A view edge outside the selection is moved to its nearest end: for a selection from 100
        // to 160 s, an edge at 95 s takes the datum from 100 s onwards.
        const double s0 = std::clamp(trace_time_of_x(t, pairs, view_lo), t.start, t.end);
        datum = rezero_value(samples->times, samples->values.values(), s0, t.end);
      }
      map_entry_points(*samples, t, pairs, datum,
                       f.banded() ? std::optional(f.bands[i]) : std::nullopt, f.ranges[i], pts);
      for (const plot::Point& q : pts) {
        // Points left or right of the view and values that are not finite stay out of the visible
        // range that compared_shown fits later.
        if (q.x < view_lo || q.x > view_hi || !std::isfinite(q.y)) continue;
        f.compared_visible.low = std::min(f.compared_visible.low, q.y);
        f.compared_visible.high = std::max(f.compared_visible.high, q.y);
      }
      p.line("", pts, {to_fw(t.colour), t.highlighted ? 2.4f : 1.4f});
    }
  }
}

void add_separators(const TimeFrame& f, plot::Plot& p) {
  const fw::Palette& pal = frame_palette(f.ctx);
  if (!f.banded()) {
    p.hline("", 0.0, {pal.zero_line, 1.0f});
    return;
  }
  // Each area but the last marks its lower edge, so three areas give two lines and a single area
  // gives none.
  for (std::size_t a = 0; a + 1 < f.areas.size(); ++a)
    p.hline("", f.areas[a].lo, {pal.grid_major, 2.0f});
  if (!std::holds_alternative<YLayoutLanes>(f.w.y_layout)) return;
  std::vector<std::size_t> per_area(f.areas.size(), 0);
  // Hidden curves are counted too, so hiding one does not change the spacing of these lines. An
  // area from 0 to 1 with four curves gets lines at 0.25, 0.5 and 0.75.
  for (const PlotCurve& c : f.w.curves) ++per_area[curve_area(c, f.areas.size())];
  for (std::size_t a = 0; a < f.areas.size(); ++a) {
    const double d = f.areas[a].hi - f.areas[a].lo;
    const double m = static_cast<double>(per_area[a]);
    for (std::size_t j = 1; j < per_area[a]; ++j)
      p.hline("", f.areas[a].lo + static_cast<double>(j) * d / m, {pal.grid_minor, 1.0f});
  }
}

// What the compared lines show inside the view, fitted as a visible range is; none without
// compared selections.
std::optional<ValueRange> compared_shown(const TimeFrame& f) {
  if (!f.compared()) return std::nullopt;
  // compared_visible is filled by add_compared_curves, so this has to run after it. When no trace
  // has a finite value, compared_range is empty and 0 to 1 stands in.
  return auto_visible_range(f.compared_visible, f.compared_range.value_or(ValueRange{0.0, 1.0}));
}

// The x-bounds control, the items and the y bounds, inside the widget.
void add_time_plot_items(TimeFrame& f, plot::Plot& p, std::optional<XRange> pending, bool fresh) {
  const plot::Range b = p.bounds().x;
  const XRange before{b.min, b.max};
  // Later sources override earlier ones: first the plot's bounds or, for a fresh plot, the whole
  // span, then the wheel zoom about the cursor rather than the pointer, then a pending range,
  // which replaces the result outright.
  XRange view = fresh ? f.axis.full_x : before;
  const float dy = p.scroll().y;
  if (dy != 0.0f) view = wheel_zoomed(view, f.x_of(f.cursor), dy);
  // The ends of a pending range may arrive swapped, such as 8 to 3; they are put in order before
  // clamping.
  if (pending) view = {std::min(pending->lo, pending->hi), std::max(pending->lo, pending->hi)};
  view = clamp_view(view, f.axis.full_x);
  if (view != before) p.set_x_bounds({view.lo, view.hi});
  // Read back from the plot rather than taken from view, so t0 and t1 match the bounds in force;
  // the value ranges and the decimation below depend on them.
  const plot::Range shown = p.bounds().x;
  f.t0 = f.time_of(shown.min);
  f.t1 = f.time_of(shown.max);

  if (f.compared_range) {
    // One common range puts the compared lines on the same scale; it is repeated because ranges is
    // indexed by curve.
    f.ranges.assign(f.w.curves.size(), *f.compared_range);
  } else {
    f.ranges = curve_value_ranges(f.w, f.data, f.t0, f.t1);
  }

  std::vector<plot::Point> pts;
  if (f.compared()) {
    add_compared_curves(f, p, pts);
  } else {
    add_session_curves(f, p, pts);
  }
  add_separators(f, p);
  const fw::Palette& pal = frame_palette(f.ctx);
  if (cursor_line_shown(f)) p.vline("curseur", f.x_of(f.cursor), {pal.cursor, 1.0f});
  for (double t : f.ctx.cut_times) p.vline("coupe", f.x_of(t), {kCutColor, 1.6f});

  // The lap ribbons cover the top of the plot: the bounds leave them room above the data.
  const auto leave_room = [&](plot::Range y) {
    return plot::with_top_room(y, p.plot_rect().GetHeight(), lap_ribbons_height(f));
  };
  // The y bounds come after the items because the compared curves collect their visible range
  // while being added. A banded layout needs no fit: its bounds are constant, with 0.015 of margin
  // at both ends.
  if (f.banded()) {
    p.set_y_bounds(leave_room({-0.015, 1.015}));
  } else if (const auto y = unbanded_y_bounds(f.w, f.data, f.t0, f.t1, compared_shown(f))) {
    p.set_y_bounds(leave_room({y->low, y->high}));
  } else {
    p.set_auto_bounds({false, true});
  }
  // Converted to a time while the plot is still open; cursor_from_pointer uses it after the widget
  // has closed.
  if (const auto ptr = p.pointer()) f.pointer_time = f.time_of(ptr->x);
}

// [SECTION] Gestures after the widget

void trace_drag(TimeFrame& f) {
  const bool highlighted = std::any_of(f.traces.begin(), f.traces.end(),
                                       [](const ComparedTrace& t) { return t.highlighted; });
  // plot_setup turns panning off under the same highlight condition, so a left drag moves the
  // compared trace instead of the view.
  if (!highlighted || !f.r.dragged(plot::Button::Left) || !ImGui::IsMouseDown(0)) return;
  const float dx = f.r.drag_delta.x;
  if (dx == 0.0f) return;
  const ImVec2 q = f.r.pointer_pos.value_or(f.r.plot_rect.GetCenter());
  // Two positions dx pixels apart are converted and subtracted, which gives the movement in x
  // units: at 100 pixels per second, 20 pixels add 0.2 to drag_shift.
  const double shift = f.r.transform.to_plot(q).x - f.r.transform.to_plot({q.x - dx, q.y}).x;
  f.w.drag_shift = f.w.drag_shift.value_or(0.0) + shift;
}

void box_zoom(TimeFrame& f) {
  const plot::PlotResponse& r = f.r;
  // The start corner is kept in the window because the drag lasts over several frames, while the
  // TimeFrame lives for one.
  if (r.drag_started(plot::Button::Right) && r.pointer_pos)
    f.w.box_start = Vec2f{r.pointer_pos->x, r.pointer_pos->y};
  if (r.dragged(plot::Button::Right) && f.w.box_start && r.pointer_pos) {
    const fw::Color c = frame_palette(f.ctx).cursor;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a{f.w.box_start->x, f.w.box_start->y};
    const ImVec2 b = *r.pointer_pos;
    const ImVec2 lo = ImMin(a, b), hi = ImMax(a, b);
    dl->AddRectFilled(lo, hi, fw::to_im_u32(fw::scaled(c, 16.0f / 255.0f)));
    dl->AddRect(lo, hi, fw::to_im_u32(c), 0.0f, 0, 1.0f);
  }
  if (!r.drag_stopped(plot::Button::Right)) return;
  // Cleared on release whatever follows, so a drag that gives no zoom leaves no corner behind for
  // the next one.
  const std::optional<Vec2f> start = std::exchange(f.w.box_start, std::nullopt);
  if (!start || !r.pointer_pos) return;
  const bool ctrl = (ImGui::GetIO().KeyMods & ImGuiKeyModFlags_Ctrl) != 0;
  if (const auto zoom = box_zoom_of({start->x, start->y}, *r.pointer_pos, r.transform, ctrl,
                                    f.w.y_layout, f.areas.size())) {
    apply_box_zoom(f.w, *zoom, {r.bounds.x.min, r.bounds.x.max});
    fw::context().request_repaint();
  }
}

// Uses the bounds of the finished widget, so it is valid only once p.end() has filled f.r.
TimeCommandFrame command_frame(const TimeFrame& f) {
  return {f.cursor,
          cursor_step_seconds(f.w.settings.time.step_ms),
          {f.r.bounds.x.min, f.r.bounds.x.max},
          f.axis.full_x,
          f.axis.mapping};
}

double snapped(const TimeFrame& f, double t) {
  return f.w.settings.time.snap_auto ? snap_to_sample(f.w.curves, f.data, t) : t;
}

void keys(TimeFrame& f) {
  if (!f.r.hovered) return;
  if (const auto request = time_plot_keys(f.w, command_frame(f))) {
    // The request is clamped to the full time span first, so that snapping starts from a time
    // within it.
    f.move_cursor(snapped(f, std::clamp(*request, f.axis.full_time.lo, f.axis.full_time.hi)));
    fw::context().request_repaint();
  }
}

void cursor_from_pointer(TimeFrame& f) {
  // pointer_time is empty in frames where the widget reported no pointer, and the cursor then
  // stays as it is.
  if (f.pointer_time) f.move_cursor(snapped(f, *f.pointer_time));
  if (!f.w.ref_placing || !f.r.hovered) return;
  // ImGui names no crosshair pointer: the pointer is hidden and one is painted.
  ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  if (f.r.pointer_pos) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 c = fw::to_im_u32(frame_palette(f.ctx).cursor);
    const ImVec2 q = *f.r.pointer_pos;
    dl->AddLine({q.x - 8, q.y}, {q.x + 9, q.y}, c);
    dl->AddLine({q.x, q.y - 8}, {q.x, q.y + 9}, c);
  }
  if (f.r.clicked(plot::Button::Left)) {
    // The reference takes the pointer time without the snapping applied to the cursor, or the
    // cursor itself when there is no pointer time. One click ends the placing.
    f.w.ref_time = f.pointer_time.value_or(f.cursor);
    f.w.ref_placing = false;
  }
}

// [SECTION] Commands after the plot

void settings_popup(TimeFrame& f) {
  const char* popup = "time_settings";
  // The right button has two uses: a click opens this popup, a drag draws the zoom box.
  if (f.r.clicked(plot::Button::Right)) ImGui::OpenPopup(popup);
  if (!fw::begin_popup_inside_display(popup)) return;
  std::optional<CalibrationRequest> calibration;
  time_plot_settings(f.w, command_frame(f), f.data, calibration);
  ImGui::EndPopup();
  // Assigned only when a request was made, so a frame without edits does not wipe one already
  // waiting in the window.
  if (calibration) f.w.pending_calibration = std::move(calibration);
}

void side_windows(TimeFrame& f) {
  // The min/max window is offered for PlotKind::Time alone, the move-to window for every kind
  // drawn here.
  if (f.w.kind == PlotKind::Time) {
    if (const auto t = show_minmax_window(f.w, f.data, f.axis.full_time)) {
      f.move_cursor(*t);
      fw::context().request_repaint();
    }
  }
  if (const auto t = show_moveto_window(f.w, f.axis.full_time)) {
    f.move_cursor(*t);
    fw::context().request_repaint();
  }
}

plot::PlotSetup plot_setup(const TimeFrame& f, float plot_left, bool decorated) {
  plot::PlotSetup s;
  s.rect = ImRect(plot_left, f.body.Min.y, f.body.Max.x, f.body.Max.y);
  s.show_y_axis = false;
  // With a decorated theme time_plot paints the background before the widget, so the widget must
  // not paint its own over it.
  s.background = !decorated;
  s.grid = decorated ? plot::AxisPair{false, false} : plot::AxisPair{true, false};
  const bool dragging_trace = std::any_of(f.traces.begin(), f.traces.end(),
                                          [](const ComparedTrace& t) { return t.highlighted; });
  s.pan = {!dragging_trace, false};
  // The widget's own wheel zoom is off because add_time_plot_items handles the wheel itself;
  // leaving both on would apply it twice.
  s.wheel_zoom = {false, false};
  s.top_room = lap_ribbons_height(f);
  s.x_tick_label = [](double v, double step) { return value_tick_label(v, step); };
  s.y_tick_label = s.x_tick_label;
  // Windows on a time axis use the same link names and so share their x range and cursor. With a
  // mapping the window id goes into the names, which keeps the distance axes of different windows
  // apart.
  if (!f.axis.mapping) {
    s.x_title = translate("temps (s)", "time (s)");
    s.link_x = "vexo3d_time_axis";
    s.link_cursor = "vexo3d_time_cursor";
  } else {
    s.x_title = f.axis.position_labels
                    ? translate("position sur le tracé (m)", "position along the path (m)")
                    : "distance (m)";
    s.link_x = fmt::format("vexo3d_dist_axis_{}", f.w.id);
    s.link_cursor = fmt::format("vexo3d_dist_cur_{}", f.w.id);
  }
  return s;
}

}  // namespace

std::optional<double> time_plot(PlotWindow& w, const FrameContext& ctx, const Dataset& data,
                                DecimationShare* share) {
  const std::span<const ComparedTrace> traces = ctx.compared;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return std::nullopt;
  char scope[40];
  // One byte is held back for the terminator, and out points just past the last character written
  // even when the text is cut.
  const auto end = fmt::format_to_n(scope, sizeof scope - 1, "time_view{}", w.id).out;
  *end = '\0';
  ImGui::PushID(scope);

  TimeFrame f{w, ctx, data, ctx.cursor_s, traces};
  f.share = share;
  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // At least one point each way, so a collapsed region still gives a rectangle with some area.
  f.body = ImRect(origin, {origin.x + std::max(avail.x, 1.0f), origin.y + std::max(avail.y, 1.0f)});

  // 1. Ranges, mapping, areas, margin.
  f.axis = build_time_axis(w, data, traces);
  // A scale the program fitted follows what is drawn: the compared selections when there
  // are some, else the window's curves.
  if (f.compared()) f.compared_range = comparison_value_range(w, data, traces);
  follow_data(w.y_layout, w.curves, f.compared_range);
  // Heights, then fractions, then bands: each step reads the result of the one before.
  normalize_area_heights(w.settings.time.area_heights);
  f.areas = area_fractions(w.settings.time.area_heights);
  f.bands = curve_bands(w, f.areas);
  f.margin = value_scale_margin(w);
  // Leaves the scale margin plus 4 points on the left, but lets the plot have 60 points first:
  // with a margin of 40, a body from 0 to 400 starts the plot at 44, one 90 wide at 30, and one 50
  // wide at 0.
  const float plot_left =
      std::max(f.body.Min.x, std::min(f.body.Min.x + f.margin + 4.0f, f.body.Max.x - 60.0f));
  w.plot_width = plot_width_from_points(f.body.Max.x - plot_left);

  // 2. The pending range is this frame's.
  const std::optional<XRange> pending = std::exchange(w.pending_x_range, std::nullopt);

  // 3. Decoration, then the widget.
  const bool decorated = fw::theme_has_plot_decoration();
  if (decorated) fw::paint_plot_background(window->DrawList, f.body.Min, f.body.Max);
  const plot::PlotSetup setup = plot_setup(f, plot_left, decorated);
  const ImGuiID plot_id = ImGui::GetID("plot");
  plot::PlotStore& store = plot::plot_store();
  // A plot seen for the first time shows the whole data, unless its link group already
  // holds a range, which it then joins.
  const bool fresh =
      !store.plots.contains(plot_id) && !store.x_links.contains(std::string_view(setup.link_x));
  {
    plot::Plot p(plot_id, setup);
    add_time_plot_items(f, p, pending, fresh);
    f.r = p.end();
  }

  // 4. The view of this frame, kept for the decimation pass and the side windows.
  const double s = f.time_of(f.r.bounds.x.min);
  const double e = f.time_of(f.r.bounds.x.max);
  // A view that differs from the stored one asks for another frame. The tolerance grows with the
  // span, so 100 s allows 1e-7 s. NaN makes the comparison false, hence the separate tests.
  if (std::abs(s - w.view_start) + std::abs(e - w.view_end) >
          1e-9 * std::max(std::abs(e - s), 1.0) ||
      std::isnan(s) || std::isnan(e))
    fw::context().request_repaint();
  w.view_start = s;
  w.view_end = e;
  // Replaces the span seen while the items were added with that of the finished widget, so the
  // painters below work on the final one.
  f.t0 = s;
  f.t1 = e;

  // 5.–6. Over the plot.
  paint_value_scales(f);
  area_dividers(f);
  paint_lap_ribbons(f);
  paint_lap_lines(f);

  // 7. Gestures and keys.
  trace_drag(f);
  box_zoom(f);
  keys(f);
  // A range set by the gestures or keys above came too late for this frame's plot, so another
  // frame is needed to show it.
  if (w.pending_x_range) fw::context().request_repaint();

  // 8. Cursor.
  cursor_from_pointer(f);
  paint_reference_shading(f);

  // 9. Readout and markers.
  if (f.compared()) {
    compared_readout(f);
  } else {
    readout(f);
    paint_cursor_markers(f);
    paint_minmax_markers(f);
  }

  // 10. Outputs, label, hint, popup and side windows.
  w.cursor_x = f.x_of(f.cursor);
  w.cursor_on_lap_distance = f.axis.mapping.has_value() && f.compared();
  paint_cursor_label(f);
  paint_help_hint(f);
  paint_missing_input_lines(f.w, f.data, f.r.plot_rect);
  settings_popup(f);
  side_windows(f);

  // Painting and popups may have moved ImGui's layout position, so it is put back before the whole
  // body is declared as one item; the next widget then starts below the plot.
  ImGui::SetCursorScreenPos(origin);
  ImGui::ItemSize(f.body.GetSize());
  ImGui::PopID();
  return f.moved_cursor;
}

}  // namespace vexo
