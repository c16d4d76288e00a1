// What the time view paints over its plot once the widget has run: value scales and area
// dividers, lap and sector ribbons, lap lines, the reference shading, the readouts, the
// cursor and min/max markers, the cursor label and the help hint.

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/fonts.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "analysis/min_max_pyramid.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_model/time/time_readout.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/time/time_compare.h"
#include "plot_view/time/time_view_frame.h"

namespace vexo {
namespace {

namespace plot = fw::plot;

constexpr fw::Color kReferenceColor = fw::opaque(224, 48, 48);

fw::FontId mono(float size) {
  return {size, fw::Family::Monospace};
}

// Paints over the plot area only.
struct PlotClip {
  // The clip is the intersection with the one already in force, and it lasts as long as the
  // object. Callers keep it as a named local, since a temporary would pop the clip before anything
  // was drawn.
  explicit PlotClip(const ImRect& r) : dl(ImGui::GetWindowDrawList()) {
    dl->PushClipRect(r.Min, r.Max, true);
  }
  ~PlotClip() { dl->PopClipRect(); }
  ImDrawList* dl;
};

// Both helpers read the transform of the frame's plot response, so they mean something only once
// the widget has run and settled its bounds.
float sy(const TimeFrame& f, double y) {
  return f.r.transform.y_to_screen(y);
}
float sx(const TimeFrame& f, double x) {
  return f.r.transform.x_to_screen(x);
}

// One scale: ticks of [a, b] placed over the plot heights [lo, hi].
void draw_value_scale(const TimeFrame& f, ImDrawList* dl, float x, ValueRange range, double lo,
                      double hi, fw::Color colour) {
  const double a = range.low, b = range.high;
  // Screen y grows downwards, so the difference is taken as an absolute height. It tells the tick
  // chooser how much room the scale has, which is less for a band than for a whole plot.
  const double pixels = std::abs(static_cast<double>(sy(f, hi)) - sy(f, lo));
  const auto ticks = value_scale_ticks(a, b, pixels);
  if (!ticks) return;
  const ImU32 c = fw::to_im_u32(colour);
  // A label centred on a tick at the top or bottom edge would be cut in half: it moves inside.
  const float half = fw::font(mono(11.0f))->FontSize * 0.5f;
  // The max keeps bottom from falling above top when the body is shorter than a label; std::clamp
  // is undefined with its bounds in reverse order.
  const float top = f.body.Min.y + half, bottom = std::max(top, f.body.Max.y - half);
  for (double v : ticks->values) {
    // Linear map from the curve's values to plot heights. With a range of 0 to 200 placed over 0.5
    // to 1.0, the tick 50 lands at 0.5 + 0.25 * 0.5 = 0.625.
    const float y = sy(f, lo + (v - a) / (b - a) * (hi - lo));
    dl->AddLine({x - 3.0f, y}, {x, y}, c, 1.0f);
    // Ticks built by floating point steps can miss zero by a hair, and a tiny negative would print
    // as "-0.0". Anything within a billionth of a step of zero is printed as plain 0.
    fw::paint_localized_text(
        dl, {x - 5.0f, std::clamp(y, top, bottom)}, {fw::Align::Max, fw::Align::Center},
        fmt::format("{:.{}f}", std::abs(v) < ticks->step * 1e-9 ? 0.0 : v, ticks->decimals),
        mono(11.0f), c);
  }
}

// Readout values sit on a ground of the plot's colour, so curves pass under them rather than
// through them.
void paint_readout_ground(const fw::Palette& pal, ImDrawList* dl, ImVec2 text_min,
                          ImVec2 text_size) {
  const fw::Color ground = fw::scaled(pal.plot_fill, 0.85f);
  // The ground reaches 3 px beyond the text on each side and 1 px above and below. That padding is
  // not part of the rectangle the readout uses for clicks.
  dl->AddRectFilled(text_min - ImVec2(3.0f, 1.0f), text_min + text_size + ImVec2(3.0f, 1.0f),
                    fw::to_im_u32(ground), 3.0f);
}

}  // namespace

// [SECTION] Scales and dividers

void paint_value_scales(const TimeFrame& f) {
  // Clipped to the body rather than to the plot rectangle, because ticks and labels extend
  // leftwards from their scale line into the margin.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(f.body.Min, f.body.Max, true);
  const fw::Palette& pal = frame_palette(f.ctx);
  const float c = f.body.Min.x + f.margin + 1.0f;
  // Without bands, plot heights are the values themselves: the same bounds serve as range and as
  // heights, and the mapping in draw_value_scale becomes the identity.
  if (!f.banded()) {
    const plot::Range y = f.r.bounds.y;
    // Ends up as the last visible curve, and is dereferenced only when the count is exactly one,
    // so it is never null there.
    const PlotCurve* only = nullptr;
    std::size_t visible = 0;
    for (const PlotCurve& curve : f.w.curves) {
      if (!curve.hidden) {
        only = &curve;
        ++visible;
      }
    }
    // A scale that belongs to a single curve takes that curve's colour; with several visible
    // curves, or none, it is neutral.
    const fw::Color colour = visible == 1 ? to_fw(only->color) : pal.plot_text;
    draw_value_scale(f, dl, c, {y.min, y.max}, y.min, y.max, colour);
    dl->PopClipRect();
    return;
  }
  const std::size_t n = f.areas.size();
  for (std::size_t a = 0; a < n; ++a) {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < f.w.curves.size(); ++i) {
      if (!f.w.curves[i].hidden && curve_area(f.w.curves[i], n) == a) shown.push_back(i);
    }
    // An area whose curves are all hidden gets no scale.
    if (shown.empty()) continue;
    if (is_shared_layout(f.w.y_layout)) {
      // One scale serves the whole shared area, read from the range and band of its first visible
      // curve.
      const std::size_t i = shown.front();
      draw_value_scale(f, dl, c, f.ranges[i], f.bands[i].lo, f.bands[i].hi, pal.plot_text);
      continue;
    }
    const bool lanes = std::holds_alternative<YLayoutLanes>(f.w.y_layout);
    const float m = static_cast<float>(shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k) {
      const std::size_t i = shown[k];
      // Lanes keep every scale at the same x and differ by band height. Otherwise the scales of an
      // area stand side by side across the margin: with a margin of 58 and two curves, they sit 27
      // and 54 px from the body's left edge.
      const float x = lanes ? c : f.body.Min.x + static_cast<float>(k + 1) * (f.margin - 4.0f) / m;
      draw_value_scale(f, dl, x, f.ranges[i], f.bands[i].lo, f.bands[i].hi,
                       to_fw(f.w.curves[i].color));
    }
  }
  dl->PopClipRect();
}

// Handles the boundary between each pair of neighbouring areas. A drag edits the stored heights,
// while f.areas keeps this frame's layout, so the new heights show on the next frame.
void area_dividers(TimeFrame& f) {
  if (f.areas.size() < 2) return;
  const ImRect& pr = f.r.plot_rect;
  for (std::size_t i = 0; i + 1 < f.areas.size(); ++i) {
    // The low edge of area i serves as its boundary with area i + 1, so the last area has no
    // divider of its own.
    const float y = sy(f, f.areas[i].lo);
    // The grip is 8 px tall, centred on the boundary.
    const ImRect strip({pr.Min.x, y - 4.0f}, {pr.Max.x, y + 4.0f});
    // The index goes into the id so that each divider is a distinct item. The id is already
    // computed when the stack is popped.
    ImGui::PushID(static_cast<int>(i));
    const ImGuiID id = ImGui::GetID("area_div");
    ImGui::PopID();
    if (!ImGui::ItemAdd(strip, id)) continue;
    bool hovered = false, held = false;
    ImGui::ButtonBehavior(strip, id, &hovered, &held);
    if (hovered || held) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    // The mouse movement of this frame alone is applied, so a drag adds up over frames. The plot
    // height goes along to relate those pixels to the area heights.
    if (held && ImGui::GetIO().MouseDelta.y != 0.0f) {
      drag_area_divider(f.w.settings.time.area_heights, i, ImGui::GetIO().MouseDelta.y,
                        pr.GetHeight());
      // The heights changed after this frame's areas were laid out; the repaint brings up a frame
      // that uses them.
      fw::context().request_repaint();
    }
  }
}

// [SECTION] Lap ribbons and lap lines

namespace {

// Used both for painting the rows and for lap_ribbons_height, so the space reported and the space
// covered stay equal.
constexpr float kRibbonRowHeight = 13.0f;

// One cell of a ribbon. Start and end are times, converted to axis positions only when painted,
// and the index chooses between the two alternating shades.
struct RibbonEntry {
  std::string text;
  double start = 0.0, end = 0.0;
  std::size_t index = 0;
};

void paint_ribbon_row(const TimeFrame& f, ImDrawList* dl, const std::vector<RibbonEntry>& row,
                      float top, fw::Color colour, float text_size) {
  const ImRect& pr = f.r.plot_rect;
  const float bottom = top + kRibbonRowHeight;
  // These bounds are in axis units, which are not times when the axis has a mapping, so entries go
  // through x_of before being compared with them.
  const double view_lo = f.r.bounds.x.min, view_hi = f.r.bounds.x.max;
  const fw::Palette& pal = frame_palette(f.ctx);
  for (const RibbonEntry& e : row) {
    const double xa = f.x_of(e.start), xb = f.x_of(e.end);
    // Written as negated comparisons so that a NaN position is skipped too. An entry that only
    // touches the edge of the view is also left out.
    if (!(xa < view_hi) || !(xb > view_lo)) continue;
    // Cut to the view before the conversion to pixels, then to the plot rectangle. On a plain time
    // axis, a lap from 0 to 90 in a view of 60 to 120 is drawn from 60 to 90, and its label is
    // centred on that visible part.
    const float left = std::max(sx(f, std::max(xa, view_lo)), pr.Min.x);
    const float right = std::min(sx(f, std::min(xb, view_hi)), pr.Max.x);
    dl->AddRectFilled({left, top}, {right, bottom},
                      fw::to_im_u32(fw::scaled(colour, e.index % 2 == 0 ? 0.22f : 0.10f)));
    dl->AddLine({left, top}, {left, bottom}, fw::to_im_u32(fw::scaled(colour, 0.7f)), 1.0f);
    // A cell of 20 px or less keeps its fill and edge but drops its text.
    if (right - left > 20.0f)
      fw::paint_localized_text(dl, {(left + right) * 0.5f, (top + bottom) * 0.5f},
                               {fw::Align::Center, fw::Align::Center}, e.text, mono(text_size),
                               fw::to_im_u32(pal.text));
  }
  dl->AddLine({pr.Min.x, bottom}, {pr.Max.x, bottom}, fw::to_im_u32(fw::scaled(colour, 0.5f)),
              1.0f);
}

}  // namespace

// Must follow the same conditions as paint_lap_ribbons: nothing when bands are off, traces are
// compared or there are no laps; 13 px for laps alone; 26 px once at least one lap has two or more
// sectors.
float lap_ribbons_height(const TimeFrame& f) {
  if (!f.w.settings.time.lap_bands || f.compared() || f.ctx.laps.empty()) return 0.0f;
  // The sector list may be shorter or longer than the lap list. Only entries that have a lap
  // count, as in the painting loop.
  const std::size_t n = std::min(f.ctx.laps.size(), f.ctx.sector_durations.size());
  const bool sectors = std::any_of(f.ctx.sector_durations.begin(),
                                   f.ctx.sector_durations.begin() + static_cast<std::ptrdiff_t>(n),
                                   [](const std::vector<double>& d) { return d.size() >= 2; });
  return kRibbonRowHeight * (sectors ? 2.0f : 1.0f);
}

void paint_lap_ribbons(const TimeFrame& f) {
  if (!f.w.settings.time.lap_bands || f.compared()) return;
  const std::size_t count = session_lap_count(f.ctx);
  std::vector<RibbonEntry> laps, sectors;
  for (std::size_t i = 0; i < f.ctx.laps.size(); ++i) {
    const Lap& lap = f.ctx.laps[i];
    laps.push_back({lap_label(lap, count), lap.start, lap.end, i});
    // A lap with no sector entry, or with a single sector, still gets its lap cell but adds
    // nothing to the sector row.
    if (i >= f.ctx.sector_durations.size() || f.ctx.sector_durations[i].size() < 2) continue;
    // Sectors are stored as durations, so their edges are summed from the lap's start. A lap
    // starting at 100 with durations 30 and 25 gives S1 from 100 to 130 and S2 from 130 to 155.
    // The shade index restarts with each lap.
    double t = lap.start;
    const auto& d = f.ctx.sector_durations[i];
    for (std::size_t k = 0; k < d.size(); ++k) {
      sectors.push_back({fmt::format("S{}", k + 1), t, t + d[k], k});
      t += d[k];
    }
  }
  const PlotClip clip(f.r.plot_rect);
  const fw::Palette& pal = frame_palette(f.ctx);
  float top = f.r.plot_rect.Min.y;
  if (!laps.empty()) {
    paint_ribbon_row(f, clip.dl, laps, top, pal.accent, 10.5f);
    // The sector row moves down only when a lap row was painted above it.
    top += kRibbonRowHeight;
  }
  if (!sectors.empty()) paint_ribbon_row(f, clip.dl, sectors, top, pal.plot_text, 9.5f);
}

void paint_lap_lines(const TimeFrame& f) {
  // Lines mark the passage from one lap to the next, hence at least two laps, and the loop below
  // starts from the second one.
  if (f.ctx.laps.size() < 2 || f.compared()) return;
  const PlotClip clip(f.r.plot_rect);
  const ImRect& pr = f.r.plot_rect;
  const ImU32 colour = fw::to_im_u32(fw::scaled(frame_palette(f.ctx).plot_text, 0.8f));
  const std::size_t count = session_lap_count(f.ctx);
  std::optional<float> last_label;
  for (std::size_t i = 1; i < f.ctx.laps.size(); ++i) {
    const double x = f.x_of(f.ctx.laps[i].start);
    // Strict bounds leave out a line lying exactly on the edge of the view, and a NaN position
    // fails the test as well.
    if (!(x > f.r.bounds.x.min && x < f.r.bounds.x.max)) continue;
    const float s = sx(f, x);
    clip.dl->AddLine({s, pr.Min.y}, {s, pr.Max.y}, colour, 1.0f);
    // The distance is measured from the last label drawn, not from the last line. Lines at 0, 20
    // and 40 px are labelled at 0 and 40; the one at 20 is drawn without a label.
    if (!last_label || s - *last_label > 34.0f) {
      fw::paint_localized_text(clip.dl, {s + 3.0f, pr.Max.y - 4.0f},
                               {fw::Align::Min, fw::Align::Max}, lap_label(f.ctx.laps[i], count),
                               mono(10.5f), colour);
      last_label = s;
    }
  }
}

// [SECTION] Reference time

void paint_reference_shading(const TimeFrame& f) {
  if (!f.w.ref_time) return;
  const PlotClip clip(f.r.plot_rect);
  const ImRect& pr = f.r.plot_rect;
  const float xr = sx(f, f.x_of(*f.w.ref_time));
  const float xc = sx(f, f.x_of(f.cursor));
  // The cursor may stand on either side of the reference, so the corners are ordered by min and
  // max. If the cursor has no finite position, the shading is dropped but the reference line below
  // is still drawn.
  if (std::isfinite(xr) && std::isfinite(xc))
    clip.dl->AddRectFilled({std::min(xr, xc), pr.Min.y}, {std::max(xr, xc), pr.Max.y},
                           fw::to_im_u32({9, 10, 11, 16}));
  if (std::isfinite(xr))
    clip.dl->AddLine({xr, pr.Min.y}, {xr, pr.Max.y}, fw::to_im_u32(kReferenceColor), 1.6f);
}

// [SECTION] Readouts

namespace {

// Shared by the label's painting and by cursor_label_bottom, from which the readouts take their
// first line.
constexpr float kCursorLabelTop = 3.0f, kCursorLabelPadY = 2.0f;

float cursor_label_bottom(const ImRect& pr) {
  // The font size here has to match the one in paint_cursor_label, or the box would no longer fit
  // its text and the readouts would start at the wrong height.
  return pr.Min.y + kCursorLabelTop + fw::font(mono(12.5f))->FontSize + 2.0f * kCursorLabelPadY;
}

// The readout lines start under the cursor label, which follows the cursor across the whole
// plot width and would otherwise cover the line it passes.
float readout_top(const ImRect& pr) {
  return cursor_label_bottom(pr) + 3.0f;
}

// The line's text no wider than `room`: the channel's name gives way first, cut with an
// ellipsis, so that its unit, statistic and value stay whole in a narrow plot.
std::string fitted_readout_text(ImFont* font, const ReadoutLine& line, float room) {
  if (fw::text_size(font, line.text).x <= room) return line.text;
  // The three views point into line.text, so the line must outlive them. The name offsets must be
  // in order and within the text.
  const std::string_view text(line.text);
  const std::string_view head = text.substr(0, line.name_begin);
  const std::string_view name = text.substr(line.name_begin, line.name_end - line.name_begin);
  const std::string_view tail = text.substr(line.name_end);
  // Can be negative when the head and tail alone exceed the room. They are still appended whole,
  // so the result may be wider than asked, and callers have to place it accordingly.
  const float name_room = room - fw::text_size(font, head).x - fw::text_size(font, tail).x;
  std::string fitted(head);
  fitted += fw::cut_to_width(font, name, name_room);
  fitted += tail;
  return fitted;
}

}  // namespace

void readout(TimeFrame& f) {
  // Line k stands for curve k: a click below stores k as the selected curve. Hidden curves must
  // therefore keep their line, which is drawn struck through.
  const std::vector<ReadoutLine> lines = readout_lines(f.w, f.data, f.t0, f.t1, f.cursor);
  const ImRect& pr = f.r.plot_rect;
  ImFont* font = fw::font(mono(12.5f));
  const float cursor_x = sx(f, f.x_of(f.cursor));
  const PlotClip clip(pr);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ReadoutLine& line = lines[k];
    const ValueMode mode = f.w.settings.time.value_mode;
    // Beside the cursor the text has the wider of its two sides, else the plot less margins.
    const float beside = std::max(pr.Max.x - cursor_x, cursor_x - pr.Min.x) - 14.0f;
    // A cursor without a finite position cannot give a side to measure, so the text gets the plot
    // width instead.
    const float room =
        mode == ValueMode::Follow && std::isfinite(beside) ? beside : pr.GetWidth() - 16.0f;
    const std::string text = fitted_readout_text(font, line, room);
    const ImVec2 size = fw::text_size(font, text);
    const float top = readout_top(pr) + 17.0f * static_cast<float>(k);
    // Right alignment is the default; the modes Left and Follow override it below.
    float left = pr.Max.x - 8.0f - size.x;
    if (mode == ValueMode::Left) {
      left = pr.Min.x + 8.0f;
    } else if (mode == ValueMode::Follow) {
      // The text stands 14 px right of the cursor and flips to the left when it would cross the
      // plot's edge. With the edge at 800, the cursor at 700 and a text of 100, 814 exceeds 800,
      // so the text starts at 586.
      left = cursor_x + 14.0f + size.x > pr.Max.x ? cursor_x - 14.0f - size.x : cursor_x + 14.0f;
      // A value wider than either side of the cursor stays whole inside the plot, over the
      // cursor line rather than past the plot's left edge.
      left = std::clamp(left, pr.Min.x + 8.0f, std::max(pr.Min.x + 8.0f, pr.Max.x - size.x));
    }
    const ImRect rect({left, top}, {left + size.x, top + size.y});
    const ImU32 colour =
        fw::to_im_u32(line.absent ? frame_palette(f.ctx).text_muted : to_fw(line.color));
    paint_readout_ground(frame_palette(f.ctx), clip.dl, rect.Min, size);
    fw::draw_text(clip.dl, font, rect.Min, colour, text);
    if (line.hidden) {
      const float mid = top + size.y * 0.5f;
      clip.dl->AddLine({rect.Min.x, mid}, {rect.Max.x, mid}, colour, 1.0f);
    }
    if (line.selected) clip.dl->AddLine({rect.Min.x, rect.Max.y}, rect.Max, colour, 1.0f);
    ImGui::PushID(static_cast<int>(k));
    const ImGuiID id = ImGui::GetID("readout");
    ImGui::PopID();
    // The line is already painted by now; a rectangle that ImGui finds clipped away only loses its
    // mouse handling.
    if (!ImGui::ItemAdd(rect, id)) continue;
    bool hovered = false, held = false;
    if (ImGui::ButtonBehavior(rect, id, &hovered, &held)) {
      // A click on the selected line clears the selection, and a click on another line moves it
      // there.
      f.w.selected_curve = f.w.selected_curve == k ? std::nullopt : std::optional<std::size_t>(k);
    }
  }
}

// Writes one line for each visible curve in each trace that has samples for it. Unlike readout,
// these lines are not clickable, so their order does not have to match the curve indices.
void compared_readout(const TimeFrame& f) {
  const ImRect& pr = f.r.plot_rect;
  ImFont* font = fw::font(mono(11.5f));
  const PlotClip clip(pr);
  const double view_lo = f.r.bounds.x.min, view_hi = f.r.bounds.x.max;
  const double cursor_x = f.x_of(f.cursor);
  // Counts the lines drawn rather than the curves or traces, so skipped ones leave no gap.
  std::size_t k = 0;
  for (const PlotCurve& c : f.w.curves) {
    if (c.hidden) continue;
    const bool rezero = curve_is_rezeroed(f.w, f.data, c);
    const std::string name = curve_label(f.data, c);
    for (std::size_t i = 0; i < f.traces.size(); ++i) {
      const ComparedTrace& t = f.traces[i];
      const auto samples = trace_samples(c, f.data, t);
      if (!samples) continue;
      // The pairs are stored in the order of the traces and share their index. They turn an axis
      // position into a time of this particular trace, so the same view covers a different time
      // span in each.
      const auto& pairs = f.axis.trace_pairs[i];
      const double a = trace_time_of_x(t, pairs, view_lo);
      const double b = trace_time_of_x(t, pairs, view_hi);
      // Statistics cover only the part of the view that lies inside the trace.
      const double w0 = std::max(a, t.start), w1 = std::min(b, t.end);
      const std::span<const double> values = samples->values.values();
      double v = readout_value(f.w.readout_stat, samples->times, values, w0, w1,
                               trace_time_of_x(t, pairs, cursor_x));
      std::string mark;
      const ReadoutStat stat = f.w.readout_stat;
      // Only these statistics are values on the curve's own scale that move with its zero; the
      // others are left as computed.
      if (rezero &&
          (stat == ReadoutStat::Current || stat == ReadoutStat::Min || stat == ReadoutStat::Max)) {
        if (std::isfinite(v))
          v -= rezero_value(samples->times, values, std::clamp(w0, t.start, t.end), t.end);
        // The mark tells that the zero was taken at the left edge of the view and not at the
        // trace's start. The small tolerance absorbs rounding from the axis conversion.
        if (w0 > t.start + 1e-6) mark = " ↺";
      }
      std::string text = name + readout_suffix(stat) + mark + " — " + t.label;
      text += std::isfinite(v) ? fmt::format(" = {:.3f}", v) : std::string(" = —");
      text = localize_numbers(std::move(text));
      const ImVec2 size = fw::text_size(font, text);
      const float top = readout_top(pr) + 15.0f * static_cast<float>(k++);
      const float left = f.w.settings.time.value_mode == ValueMode::Left ? pr.Min.x + 8.0f
                                                                         : pr.Max.x - 8.0f - size.x;
      paint_readout_ground(frame_palette(f.ctx), clip.dl, {left, top}, size);
      fw::draw_text(clip.dl, font, {left, top}, fw::to_im_u32(to_fw(t.colour)), text);
    }
  }
}

// [SECTION] Markers

void paint_cursor_markers(const TimeFrame& f) {
  const CursorMode mode = f.w.settings.time.cursor_mode;
  // The vertical mode has nothing to mark on the curves themselves.
  if (mode == CursorMode::Vertical) return;
  const PlotClip clip(f.r.plot_rect);
  const ImRect& pr = f.r.plot_rect;
  const PlotCurve* selected = f.selected();
  const float x = sx(f, f.x_of(f.cursor));
  for (std::size_t i = 0; i < f.w.curves.size(); ++i) {
    const PlotCurve& c = f.w.curves[i];
    // The address comparison works because selected() points into this same vector. In SingleCross
    // with no selection the pointer is null, so no curve is marked.
    if (c.hidden || (mode == CursorMode::SingleCross && &c != selected)) continue;
    const CurveSeries s = curve_series(c, f.data);
    // A curve whose channel index is past the channel list falls back on the dataset's common time
    // base.
    const std::span<const double> times = c.channel < f.data.channels.size()
                                              ? effective_time(f.data, f.data.channels[c.channel])
                                              : f.data.time;
    // A curve is drawn at its sample times plus shift_x, so the lookup takes the shift off. With a
    // shift of 2 and the cursor at 12, the sample sought is the one at 10.
    const double v = value_nearest(times, s.values, f.cursor - c.shift_x);
    if (!std::isfinite(v)) continue;
    // The value is placed through the curve's band, so the marker sits on the drawn line in banded
    // layouts too.
    const float y = sy(f, f.plot_y(i, v));
    const fw::Color colour = to_fw(c.color);
    if (mode == CursorMode::Horizontal) {
      clip.dl->AddLine({pr.Min.x, y}, {pr.Max.x, y}, fw::to_im_u32(fw::scaled(colour, 0.7f)), 1.0f);
    } else {
      const ImU32 col = fw::to_im_u32(colour);
      clip.dl->AddLine({x - 7.0f, y}, {x + 7.0f, y}, col, 1.4f);
      clip.dl->AddLine({x, y - 7.0f}, {x, y + 7.0f}, col, 1.4f);
    }
  }
}

void paint_minmax_markers(const TimeFrame& f) {
  if (!f.w.settings.time.show_minmax) return;
  const PlotClip clip(f.r.plot_rect);
  for (std::size_t i = 0; i < f.w.curves.size(); ++i) {
    const PlotCurve& c = f.w.curves[i];
    if (c.hidden) continue;
    const CurveSeries s = curve_series(c, f.data);
    const IndexRange range = view_index_range(s.times, s.values, f.t0, f.t1, c.shift_x);
    // The pyramid answers without walking the view when the curve has one for these values.
    RangeExtremes ex;
    bool from_pyramid = false;
    // When the cache cannot be borrowed, the scan below takes over, so the markers do not depend
    // on it.
    if (auto cache = c.decimation.try_borrow()) {
      const auto& p = (*cache)->pyramid;
      // The pyramid holds indices for one state of the values. It is used only if both its version
      // and its value count match the current ones; otherwise those indices could name the wrong
      // samples.
      if (p && (*cache)->pyramid_version == c.data_version && p->value_count == s.values.size()) {
        ex = pyramid_extremes(*p, s.values, range);
        from_pyramid = true;
      }
    }
    if (!from_pyramid) ex = scan_extremes(s.values, range);
    // The range held no usable sample, so there is nothing to mark.
    if (ex.min_index == kNoIndex || ex.max_index == kNoIndex) continue;
    const ImU32 col = fw::to_im_u32(to_fw(c.color));
    const auto mark = [&](std::size_t index, bool is_max) {
      // The shift is added back to place the mark where the curve is drawn, while the printed
      // value is that of the raw sample.
      const float x = sx(f, f.x_of(s.times[index] + c.shift_x));
      const float y = sy(f, f.plot_y(i, s.values[index]));
      if (is_max) {
        // The maximum's triangle sits above the sample and points down, the minimum's sits below
        // and points up; both tips stop 4 px short of it.
        clip.dl->AddTriangleFilled({x - 5, y - 9}, {x + 5, y - 9}, {x, y - 4}, col);
      } else {
        clip.dl->AddTriangleFilled({x - 5, y + 9}, {x + 5, y + 9}, {x, y + 4}, col);
      }
      fw::paint_localized_text(clip.dl, {x + 8.0f, is_max ? y - 16.0f : y + 6.0f}, {},
                               fmt::format("{:.3f}", s.values[index]), mono(11.0f), col);
    };
    mark(ex.min_index, false);
    mark(ex.max_index, true);
  }
}

// [SECTION] Cursor label and hint

void paint_cursor_label(const TimeFrame& f) {
  const ImRect& pr = f.r.plot_rect;
  // The distance is given only when the axis has a mapping, where the cursor's axis position
  // differs from its time.
  const std::optional<double> distance =
      f.axis.mapping ? std::optional(f.w.cursor_x) : std::nullopt;
  const std::string text = localize_numbers(cursor_label_text(f.cursor, f.w.ref_time, distance));
  ImFont* font = fw::font(mono(12.5f));
  const ImVec2 size = fw::text_size(font, text);
  const float box_w = size.x + 12.0f;
  const float cx = sx(f, f.x_of(f.cursor));
  // Centred on the cursor, then held inside the plot. When the box is wider than the plot, the
  // inner max makes the left edge win.
  const float left =
      std::min(std::max(cx - box_w * 0.5f, pr.Min.x), std::max(pr.Min.x, pr.Max.x - box_w));
  const float top = pr.Min.y + kCursorLabelTop;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // A NaN passes through the min and max above, so the label then goes to the plot's left edge.
  const float x = std::isfinite(left) ? left : pr.Min.x;
  const fw::Color ground = frame_palette(f.ctx).cursor;
  // The bottom comes from the helper the readouts use, which keeps them just under this box.
  dl->AddRectFilled({x, top}, {x + box_w, cursor_label_bottom(pr)}, fw::to_im_u32(ground), 4.0f);
  // The cursor colour is light in some palettes and dark in others: the text takes whichever
  // of black and white reads on it.
  fw::draw_text(dl, font, {x + 6.0f, top + kCursorLabelPadY},
                fw::to_im_u32(fw::text_color_on(ground)), text);
}

void paint_help_hint(const TimeFrame& f) {
  const ImRect& pr = f.r.plot_rect;
  const ImRect& title = f.r.x_title_rect;
  const char* hint = translate("clic droit : curseur · zoom · disposition — cadre : glisser droit",
                               "right-click: cursor · zoom · layout — box: right-drag");
  ImFont* font = fw::font(mono(11.0f));
  const ImU32 colour = fw::to_im_u32(fw::opaque(93, 102, 117));
  // Inside the plot the hint would lie over the curves and the lap labels at its foot: it
  // takes the axis title's row, left of the title, and gives way to it with an ellipsis.
  const float left = pr.Min.x + 8.0f, right = title.Min.x - 16.0f;
  // Without a title there is no row to share, and a title reaching the plot's left side leaves no
  // room; in both cases the hint is not drawn.
  if (title.GetWidth() <= 0.0f || right <= left) return;
  const ImVec2 size = fw::text_size(font, hint);
  const ImVec2 at{left, title.GetCenter().y - size.y * 0.5f};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The clip spans the taller of the hint and the title row, so the text is not cut vertically,
  // and it ends 16 px before the title.
  dl->PushClipRect({left, std::min(at.y, title.Min.y)},
                   {right, std::max(at.y + size.y, title.Max.y)}, true);
  fw::draw_text(dl, font, at, colour, fw::cut_to_width(font, hint, right - left));
  dl->PopClipRect();
}

}  // namespace vexo
