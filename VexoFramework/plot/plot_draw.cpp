#include "VexoFramework/plot/plot_draw.h"

#include <algorithm>
#include <cmath>

#include "VexoFramework/context.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot/circle_fill.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo::fw::plot {

namespace {

constexpr float kTickGap = 3.0f;         // between the plot's edge and its tick labels
constexpr float kXLabelSpacing = 24.0f;  // least free space between two x tick labels
constexpr float kXMinSpacing = 60.0f;    // least pixels between two x ticks
constexpr float kYMinSpacing = 40.0f;
constexpr int kMaxTicks = 256;

float line_height(FontId id) {
  return font(id)->FontSize;
}

std::string tick_text(const TickLabel& label, double value, double step) {
  return label ? label(value, step) : plain_tick_label(value, step);
}

// The x step with enough room between labels: the 1-2-5 step for the minimum spacing,
// widened while the widest label of that step would not fit.
double x_step(const PlotSetup& setup, const Transform& t, Scratch& scratch, ImFont* f) {
  const Range x = t.bounds().x;
  const double pixels = t.rect().GetWidth();
  double step = tick_step(x, pixels, kXMinSpacing);
  if (!setup.show_x_axis) return step;  // grid lines alone need no room for labels
  for (int attempt = 0; attempt < 6 && step > 0.0; ++attempt) {
    tick_values(x, step, scratch.ticks, kMaxTicks);
    float widest = 0.0f;
    for (double v : scratch.ticks) {
      widest = std::max(widest, text_size(f, tick_text(setup.x_tick_label, v, step)).x);
    }
    const double spacing = step * t.pixels_per_x();
    if (widest + kXLabelSpacing <= spacing) break;
    step = tick_step(x, pixels, std::max<double>(kXMinSpacing, (widest + kXLabelSpacing) * 1.01));
    if (step * t.pixels_per_x() <= spacing) break;  // no wider 1-2-5 step fits the range
  }
  return step;
}

// ImGui's polyline takes its scratch from the stack (alloca of 40 bytes a point): a long run
// goes in pieces that share their end points.
constexpr std::size_t kPolylinePiece = 4096;

// ImGui joins two segments of a polyline at the mean of their normals, stretched to the
// mitre but at most tenfold. Where the line turns back on itself that mean nearly vanishes:
// the join is pinched to nothing, or juts out as a spike. A dense trace turns back in every
// pixel column (up to the column's highest sample, down to the next column's lowest), and
// drawn whole it shows only scattered slivers of its strokes. Past this turn (cosine of the
// angle between the segments' directions; 120°, where a mitre is twice the half width) the
// run is cut, each piece ending square on the shared point.
constexpr float kSharpestJoin = -0.5f;

bool turns_back(ImVec2 a, ImVec2 b, ImVec2 c) {
  const ImVec2 u = b - a, v = c - b;
  const float dot = u.x * v.x + u.y * v.y;
  return dot < 0.0f && dot * dot > kSharpestJoin * kSharpestJoin * ImLengthSqr(u) * ImLengthSqr(v);
}

void stroke_runs(ImDrawList* list, const ScreenRuns& runs, ImU32 col, float width) {
  const auto piece = [&](const ImVec2* first, std::size_t n) {
    list->AddPolyline(first, static_cast<int>(n), col, ImDrawFlags_None, width);
  };
  for (std::size_t k = 0; k < runs.run_count(); ++k) {
    const std::span<const ImVec2> run = runs.run(k);
    std::size_t begin = 0;
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
      if (i + 1 - begin >= kPolylinePiece || turns_back(run[i - 1], run[i], run[i + 1])) {
        piece(run.data() + begin, i + 1 - begin);
        begin = i;
      }
    }
    piece(run.data() + begin, run.size() - begin);
  }
}

// The runs as the style draws them: solid, or cut into dashes.
void stroke(ImDrawList* list, Scratch& scratch, const LineStyle& style) {
  const ImU32 col = to_im_u32(style.color);
  const float width = std::isfinite(style.width) ? std::clamp(style.width, 0.1f, 64.0f) : 1.0f;
  if (style.dash > 0.0f) {
    dash_runs(scratch.runs, style.dash, style.gap, scratch.dashes);
    stroke_runs(list, scratch.dashes, col, width);
  } else {
    stroke_runs(list, scratch.runs, col, width);
  }
}

// A straight screen segment in the style, through the same solid or dashed path as lines.
void stroke_segment(ImDrawList* list, Scratch& scratch, ImVec2 a, ImVec2 b,
                    const LineStyle& style) {
  scratch.runs.clear();
  scratch.runs.points = {a, b};
  scratch.runs.ends = {2};
  stroke(list, scratch, style);
}

void paint_marker(ImDrawList* list, ImVec2 c, const MarkerStyle& m, ImU32 col, float r, float w) {
  switch (m.shape) {
    case MarkerShape::Circle:
      if (m.filled) {
        list->AddCircleFilled(c, r, col);
      } else {
        list->AddCircle(c, r, col, 0, w);
      }
      break;
    case MarkerShape::Diamond: {
      const ImVec2 p0{c.x, c.y - r}, p1{c.x + r, c.y}, p2{c.x, c.y + r}, p3{c.x - r, c.y};
      if (m.filled) {
        list->AddQuadFilled(p0, p1, p2, p3, col);
      } else {
        list->AddQuad(p0, p1, p2, p3, col, w);
      }
      break;
    }
    case MarkerShape::Square: {
      const float h = r * 0.8f;  // a square of the circle's area, near enough
      if (m.filled) {
        list->AddRectFilled({c.x - h, c.y - h}, {c.x + h, c.y + h}, col);
      } else {
        list->AddRect({c.x - h, c.y - h}, {c.x + h, c.y + h}, col, 0.0f, 0, w);
      }
      break;
    }
    case MarkerShape::Cross: {
      const float d = r * 0.7071f;
      list->AddLine({c.x - d, c.y - d}, {c.x + d, c.y + d}, col, w);
      list->AddLine({c.x - d, c.y + d}, {c.x + d, c.y - d}, col, w);
      break;
    }
    case MarkerShape::Plus:
      list->AddLine({c.x - r, c.y}, {c.x + r, c.y}, col, w);
      list->AddLine({c.x, c.y - r}, {c.x, c.y + r}, col, w);
      break;
    case MarkerShape::Asterisk: {
      const float sx = r * 0.8660f, sy = r * 0.5f;  // strokes at 90°, 30° and 150°
      list->AddLine({c.x, c.y - r}, {c.x, c.y + r}, col, w);
      list->AddLine({c.x - sx, c.y + sy}, {c.x + sx, c.y - sy}, col, w);
      list->AddLine({c.x - sx, c.y - sy}, {c.x + sx, c.y + sy}, col, w);
      break;
    }
  }
}

// Marker series longer than this remember which pixels already hold one of their markers.
constexpr std::uint32_t kMarkerCellsFrom = 2048;

void paint_markers(ImDrawList* list, const Transform& t, const ImRect& shown, Scratch& scratch,
                   const MarkerItem& item) {
  const MarkerStyle& m = item.style;
  const float r = std::isfinite(m.radius) ? std::clamp(m.radius, 0.0f, 256.0f) : 0.0f;
  const float w = std::isfinite(m.stroke) ? std::clamp(m.stroke, 0.1f, 64.0f) : 1.0f;
  if (r <= 0.0f) return;
  const ImU32 col = to_im_u32(m.color);
  const ImRect keep(shown.Min - ImVec2(r + w, r + w), shown.Max + ImVec2(r + w, r + w));
  // A dense series paints each pixel cell once: a second marker there would cover the
  // same pixels within half a pixel. The cells span the kept area, at most 4096² of them.
  const bool cells = item.count >= kMarkerCellsFrom;
  const int cols = cells ? static_cast<int>(std::min(keep.GetWidth(), 4096.0f)) + 1 : 0;
  const int rows = cells ? static_cast<int>(std::min(keep.GetHeight(), 4096.0f)) + 1 : 0;
  if (cells) scratch.cells.assign((static_cast<std::size_t>(cols) * rows + 63) / 64, 0);
  std::vector<ImVec2>& centres = scratch.centres;
  centres.clear();
  ImVec2 last{-1e30f, -1e30f};
  for (std::uint32_t i = item.first; i < item.first + item.count; ++i) {
    const Point& p = scratch.points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const ImVec2 c = t.to_screen(p);
    if (!keep.Contains(c)) continue;
    // Neighbours inside the same half pixel would paint the same marker again.
    if (std::abs(c.x - last.x) < 0.5f && std::abs(c.y - last.y) < 0.5f) continue;
    last = c;
    if (cells) {
      // Clamped as floats first: a huge plot rectangle must not overflow the int.
      const int cx = static_cast<int>(std::min(c.x - keep.Min.x, static_cast<float>(cols - 1)));
      const int cy = static_cast<int>(std::min(c.y - keep.Min.y, static_cast<float>(rows - 1)));
      const std::size_t bit = static_cast<std::size_t>(cy) * cols + cx;
      std::uint64_t& word = scratch.cells[bit / 64];
      const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
      if (word & mask) continue;
      word |= mask;
    }
    centres.push_back(c);
  }
  if (m.shape == MarkerShape::Circle && m.filled) {
    fill_circles(list, centres, r, col, scratch.outline);
  } else {
    for (const ImVec2& c : centres) paint_marker(list, c, m, col, r, w);
  }
}

// Covered pixels as one opaque quad per run, those outside what can show left out.
void paint_pixel_runs(ImDrawList* list, const ImRect& shown, const Scratch& scratch,
                      const PixelRunsItem& item) {
  const ImU32 col = to_im_u32(item.color);
  const PixelRun* runs = scratch.pixel_runs.data() + item.first;
  std::uint32_t visible = 0;
  for (std::uint32_t i = 0; i < item.count; ++i) {
    visible += runs[i].x + 1.0f > shown.Min.x && runs[i].x < shown.Max.x;
  }
  if (visible == 0) return;
  list->PrimReserve(static_cast<int>(visible * 6), static_cast<int>(visible * 4));
  for (std::uint32_t i = 0; i < item.count; ++i) {
    const PixelRun& r = runs[i];
    if (!(r.x + 1.0f > shown.Min.x && r.x < shown.Max.x)) continue;
    list->PrimRect({r.x, r.top}, {r.x + 1.0f, r.bottom}, col);
  }
}

// The start of a label of that extent, moved inside [lo, hi] when it would stick out: the
// labels of ticks on the widget's edges would otherwise be cut in half by its clip.
float shifted_inside(float start, float extent, float lo, float hi) {
  return std::max(lo, std::min(start, hi - extent));
}

ImVec2 anchored(ImVec2 pos, Anchor anchor, ImVec2 size) {
  const auto offset = [](Align a, float extent) {
    return a == Align::Min ? 0.0f : a == Align::Center ? extent * 0.5f : extent;
  };
  return {pos.x - offset(anchor.x, size.x), pos.y - offset(anchor.y, size.y)};
}

// Text turned a quarter to the left about its centre, reading upwards.
void paint_upright_text(ImDrawList* list, ImFont* f, ImVec2 centre, ImU32 col,
                        std::string_view text) {
  const ImVec2 size = text_size(f, text);
  const int first = list->VtxBuffer.Size;
  draw_text(list, f, centre - size * 0.5f, col, text);
  for (int i = first; i < list->VtxBuffer.Size; ++i) {
    ImVec2& p = list->VtxBuffer[i].pos;
    const ImVec2 d = p - centre;
    p = {centre.x + d.y, centre.y - d.x};
  }
}

}  // namespace

FontId tick_font() {
  return {11.0f, Family::Monospace};
}

FontId title_font() {
  return {12.0f, Family::Proportional};
}

ImRect plot_area(const ImRect& rect, const PlotSetup& setup, float y_label_width) {
  float left = 0.0f, bottom = 0.0f;
  if (setup.show_x_axis) {
    bottom = line_height(tick_font()) + 2.0f * kTickGap;
    if (!setup.x_title.empty()) bottom += line_height(title_font()) + kTickGap;
  }
  if (setup.show_y_axis) {
    left = std::max(y_label_width, 8.0f) + 2.0f * kTickGap;
    if (!setup.y_title.empty()) left += line_height(title_font()) + kTickGap;
  }
  // The data area keeps at least one pixel each way, whatever the strips ask for.
  ImRect area(rect.Min.x + left, rect.Min.y, rect.Max.x, rect.Max.y - bottom);
  area.Min.x = std::min(area.Min.x, std::max(rect.Min.x, rect.Max.x - 1.0f));
  area.Max.y = std::max(area.Max.y, std::min(rect.Max.y, rect.Min.y + 1.0f));
  return area;
}

ImRect x_title_rect(const PlotSetup& setup, const ImRect& area) {
  if (!setup.show_x_axis || setup.x_title.empty()) return {};
  ImFont* f = font(title_font());
  const ImVec2 size = text_size(f, setup.x_title);
  const ImVec2 min{area.GetCenter().x - size.x * 0.5f,
                   area.Max.y + 2.0f * kTickGap + font(tick_font())->FontSize};
  return {min, min + size};
}

void paint_items(ImDrawList* list, const Transform& t, Scratch& scratch) {
  list->PushClipRect(t.rect().Min, t.rect().Max, true);
  // What can show: the plot inside the window's clip. Geometry is cut to it (with a margin
  // for widths and joins), so a plot far larger than the screen costs no more than one
  // that fits and a dashed line never counts dashes no one sees.
  const ImRect area(list->GetClipRectMin(), list->GetClipRectMax());
  for (const Item& item : scratch.items) {
    if (const auto* l = std::get_if<LineItem>(&item)) {
      const float pad = 8.0f + std::min(std::abs(l->style.width), 64.0f);
      const ImRect guard(area.Min - ImVec2(pad, pad), area.Max + ImVec2(pad, pad));
      build_runs({scratch.points.data() + l->first, l->count}, t, guard, scratch.runs);
      stroke(list, scratch, l->style);
    } else if (const auto* m = std::get_if<MarkerItem>(&item)) {
      paint_markers(list, t, area, scratch, *m);
    } else if (const auto* h = std::get_if<HLineItem>(&item)) {
      const float y = t.y_to_screen(h->y);
      if (std::isfinite(h->y) && y >= area.Min.y - 64.0f && y <= area.Max.y + 64.0f) {
        stroke_segment(list, scratch, {area.Min.x, y}, {area.Max.x, y}, h->style);
      }
    } else if (const auto* v = std::get_if<VLineItem>(&item)) {
      const float x = t.x_to_screen(v->x);
      if (std::isfinite(v->x) && x >= area.Min.x - 64.0f && x <= area.Max.x + 64.0f) {
        stroke_segment(list, scratch, {x, area.Min.y}, {x, area.Max.y}, v->style);
      }
    } else if (const auto* pr = std::get_if<PixelRunsItem>(&item)) {
      paint_pixel_runs(list, area, scratch, *pr);
    } else if (const auto* r = std::get_if<RectItem>(&item)) {
      const ImVec2 a = t.to_screen(r->a), b = t.to_screen(r->b);
      if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y)) continue;
      ImVec2 lo = ImMin(a, b), hi = ImMax(a, b);
      lo = ImMax(lo, area.Min - ImVec2(1, 1));
      hi = ImMin(hi, area.Max + ImVec2(1, 1));
      if (lo.x < hi.x && lo.y < hi.y) list->AddRectFilled(lo, hi, to_im_u32(r->fill));
    } else if (const auto* tx = std::get_if<TextItem>(&item)) {
      if (!std::isfinite(tx->at.x) || !std::isfinite(tx->at.y)) continue;
      const ImVec2 at = t.to_screen(tx->at);
      const std::string_view text(scratch.chars.data() + tx->first, tx->count);
      ImFont* f = font(tx->style.font);
      const ImVec2 size = text_size(f, text);
      const ImVec2 min = anchored(at, tx->style.anchor, size);
      if (ImRect(min, min + size).Overlaps(area)) {
        draw_text(list, f, min, to_im_u32(tx->style.color), text);
      }
    }
  }
  list->PopClipRect();
}

float paint_plot(ImDrawList* list, const PlotSetup& setup, const ImRect& rect, const Transform& t,
                 Scratch& scratch, std::optional<double> linked_cursor_x) {
  const Palette& pal = current_palette();
  const ImRect& area = t.rect();
  ImFont* tick_f = font(tick_font());

  list->PushClipRect(rect.Min, rect.Max, true);
  if (setup.background) {
    const Color ground = context().visuals.extreme_fill;
    if (ground.a > 0) list->AddRectFilled(area.Min, area.Max, to_im_u32(ground));
  }

  const double xs = x_step(setup, t, scratch, tick_f);
  const double ys = tick_step(t.bounds().y, area.GetHeight(), kYMinSpacing);
  const ImU32 grid = to_im_u32(pal.grid_minor);
  if (setup.grid.x) {
    tick_values(t.bounds().x, xs, scratch.ticks, kMaxTicks);
    for (double v : scratch.ticks) {
      const float x = std::round(t.x_to_screen(v)) + 0.5f;
      list->AddLine({x, area.Min.y}, {x, area.Max.y}, grid, 1.0f);
    }
  }
  if (setup.grid.y) {
    tick_values(t.bounds().y, ys, scratch.ticks, kMaxTicks);
    for (double v : scratch.ticks) {
      const float y = std::round(t.y_to_screen(v)) + 0.5f;
      list->AddLine({area.Min.x, y}, {area.Max.x, y}, grid, 1.0f);
    }
  }

  // The frame goes under the items: a curve lying on an edge of a fixed range stays seen.
  if (setup.background) list->AddRect(area.Min, area.Max, to_im_u32(pal.grid_major));
  paint_items(list, t, scratch);

  if (linked_cursor_x && std::isfinite(*linked_cursor_x)) {
    const float x = t.x_to_screen(*linked_cursor_x);
    if (x >= area.Min.x && x <= area.Max.x) {
      list->AddLine({x, area.Min.y}, {x, area.Max.y}, to_im_u32(scaled(pal.cursor, 0.6f)), 1.0f);
    }
  }

  const ImU32 label_col = to_im_u32(pal.plot_text);
  const ImU32 title_col = to_im_u32(pal.title_text);
  ImFont* title_f = font(title_font());
  if (setup.show_x_axis) {
    tick_values(t.bounds().x, xs, scratch.ticks, kMaxTicks);
    for (double v : scratch.ticks) {
      const std::string text = tick_text(setup.x_tick_label, v, xs);
      const ImVec2 size = text_size(tick_f, text);
      const float x =
          shifted_inside(t.x_to_screen(v) - size.x * 0.5f, size.x, rect.Min.x, rect.Max.x);
      draw_text(list, tick_f, {x, area.Max.y + kTickGap}, label_col, text);
    }
    if (!setup.x_title.empty()) {
      const ImU32 x_title_col = setup.muted_x_title ? to_im_u32(pal.text_muted) : title_col;
      draw_text(list, title_f, x_title_rect(setup, area).Min, x_title_col, setup.x_title);
    }
  }
  float widest = 0.0f;
  if (setup.show_y_axis) {
    tick_values(t.bounds().y, ys, scratch.ticks, kMaxTicks);
    for (double v : scratch.ticks) {
      const std::string text = tick_text(setup.y_tick_label, v, ys);
      const ImVec2 size = text_size(tick_f, text);
      widest = std::max(widest, size.x);
      const float y =
          shifted_inside(t.y_to_screen(v) - size.y * 0.5f, size.y, rect.Min.y, rect.Max.y);
      draw_text(list, tick_f, {area.Min.x - kTickGap - size.x, y}, label_col, text);
    }
    if (!setup.y_title.empty()) {
      const float x = rect.Min.x + title_f->FontSize * 0.5f;
      paint_upright_text(list, title_f, {x, area.GetCenter().y}, title_col, setup.y_title);
    }
  }
  list->PopClipRect();
  return std::ceil(widest);
}

}  // namespace vexo::fw::plot
