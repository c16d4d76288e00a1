/*
 * Shows samples as a cloud of small squares inside a box that can be turned and zoomed, and turns
 * a click into a time. xyz_plot applies the input, refreshes the window's cache, projects the
 * cached points and paints them in layers. The projected positions are kept in the cache and serve
 * the joining line, the squares, the cursor ring and the click, so projection must precede all
 * four. Points, times and projected positions are matched by index. The context menu runs after
 * painting, and its changes appear in the next frame.
 */
#include "plot_view/views3d/xyz_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "VexoFramework/color.h"
#include "VexoFramework/context.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/plot/plot.h"
#include "VexoFramework/plot_background.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "analysis/heat_color.h"
#include "i18n/i18n.h"
#include "plot_model/views3d/xyz_model.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/view_region.h"
#include "plot_view/views3d/xyz_menus.h"

namespace vexo {
namespace {

using fw::Align;

constexpr fw::FontId kXyzViewFont{11.0f, fw::Family::Monospace};
constexpr fw::FontId kXyzAxisFont{12.0f, fw::Family::Monospace};
// Half the side of a point's square in pixels: a point at (100, 50) covers 98.8 to 101.2 across
// and 48.8 to 51.2 down.
constexpr float kXyzHalfSquare = 1.2f;
constexpr int kXyzScaleSteps = 32;

// xyz_paint_line reinterprets the projected array as ImVec2 instead of copying it. A change to
// either type's size or alignment must stop the build here rather than distort the line.
static_assert(sizeof(XyzScreen) == sizeof(ImVec2) && alignof(XyzScreen) == alignof(ImVec2),
              "projected points are handed to the draw list as they are");

ImVec2 xyz_im(XyzScreen p) {
  return {p.x, p.y};
}

// The factor scales the curve's colour: axis names use it at full strength, and the range ends at
// 0.7 to stand back from them.
ImU32 xyz_curve_u32(CurveColor c, float factor = 1.0f) {
  return fw::to_im_u32(fw::scaled({c.r, c.g, c.b, c.a}, factor));
}

ImU32 xyz_heat_u32(float x) {
  const PremulRgba h = heat_color(x);
  return fw::to_im_u32({h.r, h.g, h.b, h.a});
}

// What one frame draws with.
struct XyzFrame {
  ImDrawList* painter = nullptr;
  ImRect rect;
  XyzProjection projection;
  const Dataset* session = nullptr;
  const PlotWindow* w = nullptr;
  const XyzCache* cache = nullptr;
  const fw::Palette* palette = nullptr;  // the frame's

  ImVec2 corner(int c) const { return xyz_im(xyz_project(projection, kXyzBoxCorners[c])); }
  // Averages the two projected corners, so the result lies halfway along the edge as drawn. Under
  // perspective that differs from projecting the middle of the edge in space.
  ImVec2 midpoint(int a, int b) const {
    const ImVec2 p = corner(a), q = corner(b);
    return {0.5f * (p.x + q.x), 0.5f * (p.y + q.y)};
  }
};

void xyz_paint_box(const XyzFrame& f) {
  const ImU32 axis = fw::to_im_u32(f.palette->grid_major);
  for (const auto& [a, b] : kXyzBoxEdges) f.painter->AddLine(f.corner(a), f.corner(b), axis, 1.0f);
}

// The name of a horizontal axis under its edge, its ends under the edge's corners.
void xyz_paint_floor_axis(const XyzFrame& f, char axis, const PlotCurve& curve,
                          std::pair<double, double> range, int a, int b) {
  // The range starts at corner a and ends at corner b, so the order of the two corners decides
  // which end gets which value. Swapping them would label the axis backwards.
  const ImVec2 mid = f.midpoint(a, b);
  fw::paint_localized_text(f.painter, {mid.x, mid.y + 10.0f}, {Align::Center, Align::Min},
                           xyz_axis_text(axis, *f.session, curve.channel), kXyzAxisFont,
                           xyz_curve_u32(curve.color));
  // Both ends are written with the same number of decimals, derived from the whole range.
  const int d = xyz_range_decimals(range);
  const ImU32 dim = xyz_curve_u32(curve.color, 0.7f);
  const ImVec2 pa = f.corner(a), pb = f.corner(b);
  fw::paint_localized_text(f.painter, {pa.x, pa.y + 12.0f}, {Align::Center, Align::Min},
                           xyz_range_text(range.first, d), kXyzViewFont, dim);
  fw::paint_localized_text(f.painter, {pb.x, pb.y + 12.0f}, {Align::Center, Align::Min},
                           xyz_range_text(range.second, d), kXyzViewFont, dim);
}

void xyz_paint_z_axis(const XyzFrame& f, const PlotCurve& curve) {
  // The Z axis is the edge from corner 0, its low end, to corner 4, its high end. Its texts end 8
  // pixels to the left of the edge.
  const ImVec2 mid = f.midpoint(0, 4);
  fw::paint_localized_text(f.painter, {mid.x - 8.0f, mid.y}, {Align::Max, Align::Center},
                           xyz_axis_text('Z', *f.session, curve.channel), kXyzAxisFont,
                           xyz_curve_u32(curve.color));
  const int d = xyz_range_decimals(f.cache->z_range);
  const ImU32 dim = xyz_curve_u32(curve.color, 0.7f);
  const ImVec2 lo = f.corner(0), hi = f.corner(4);
  fw::paint_localized_text(f.painter, {lo.x - 8.0f, lo.y}, {Align::Max, Align::Center},
                           xyz_range_text(f.cache->z_range.first, d), kXyzViewFont, dim);
  fw::paint_localized_text(f.painter, {hi.x - 8.0f, hi.y}, {Align::Max, Align::Center},
                           xyz_range_text(f.cache->z_range.second, d), kXyzViewFont, dim);
}

void xyz_paint_axes(const XyzFrame& f) {
  // X runs along corners 0 to 1 and Y along 1 to 2, so the two axes meet at corner 1. front()
  // needs a curve in both lists, which makes that a precondition of this function.
  xyz_paint_floor_axis(f, 'X', f.w->xy_x_curves.front(), f.cache->x_range, 0, 1);
  xyz_paint_floor_axis(f, 'Y', f.w->curves.front(), f.cache->y_range, 1, 2);
  // has_z describes the cached points and curves the window's present list; curves[1] is read when
  // both agree that there is a Z axis.
  if (f.cache->has_z && f.w->curves.size() >= 2) xyz_paint_z_axis(f, f.w->curves[1]);
}

// Squares written straight into one reserved block: a draw-list call per point would cost
// most of a 120,000-point frame.
void xyz_paint_points(const XyzFrame& f) {
  const std::vector<XyzScreen>& at = f.cache->projected;
  const std::vector<XyzPoint>& points = f.cache->points;
  const int n = static_cast<int>(at.size());
  if (n == 0) return;
  // With a Z axis the colour shows the height of a point; without one all points take the colour
  // of the first curve.
  const bool heat = f.cache->has_z;
  const ImU32 flat = xyz_curve_u32(f.w->curves.front().color);
  // A rectangle takes 6 indices and 4 vertices, and PrimRect writes them without reserving room
  // itself. The reservation must therefore match the number of rectangles written below: 1,000
  // points reserve 6,000 indices and 4,000 vertices.
  f.painter->PrimReserve(6 * n, 4 * n);
  for (int i = 0; i < n; ++i) {
    const ImVec2 c = xyz_im(at[static_cast<std::size_t>(i)]);
    // Adding 0.5 turns a height measured from the middle of the box into a heat position: -0.5
    // gives 0, and 0.25 gives 0.75.
    const ImU32 colour = heat ? xyz_heat_u32(points[static_cast<std::size_t>(i)].z + 0.5f) : flat;
    f.painter->PrimRect({c.x - kXyzHalfSquare, c.y - kXyzHalfSquare},
                        {c.x + kXyzHalfSquare, c.y + kXyzHalfSquare}, colour);
  }
}

// Joins the points in the order they are stored, if the setting asks for it and there are at least
// two.
void xyz_paint_line(const XyzFrame& f) {
  const std::vector<XyzScreen>& at = f.cache->projected;
  if (!f.w->settings.xyz.xyz_connect || at.size() < 2) return;
  f.painter->AddPolyline(reinterpret_cast<const ImVec2*>(at.data()), static_cast<int>(at.size()),
                         IM_COL32(70, 80, 94, 255), ImDrawFlags_None, 1.0f);
}

// Paints the colour bar at the right edge for the heights, with the upper end of the Z range above
// it and the lower end below.
void xyz_paint_scale(const XyzFrame& f) {
  const float left = f.rect.Max.x - 18.0f, right = f.rect.Max.x - 8.0f;
  const float base = f.rect.Max.y - 24.0f;
  // The bar leaves 24 pixels free at the top and bottom for the two texts. A view 288 pixels high
  // gives a span of 240, so each of the 32 bands is 7.5 pixels high.
  const float span = base - (f.rect.Min.y + 24.0f);
  for (int k = 0; k < kXyzScaleSteps; ++k) {
    const float steps = static_cast<float>(kXyzScaleSteps);
    // Screen y grows downwards, so the bands are stacked upwards from the base and k = 0 is the
    // lowest. Each band has the colour of its lower edge: the top one uses 31/32, not 1.
    const float top = base - static_cast<float>(k + 1) / steps * span;
    const float bottom = base - static_cast<float>(k) / steps * span;
    f.painter->AddRectFilled({left, top}, {right, bottom},
                             xyz_heat_u32(static_cast<float>(k) / steps));
  }
  const int d = xyz_range_decimals(f.cache->z_range);
  const ImU32 text = fw::to_im_u32(f.palette->plot_text);
  const float x = f.rect.Max.x - 13.0f;
  fw::paint_localized_text(f.painter, {x, f.rect.Min.y + 21.0f}, {Align::Center, Align::Max},
                           xyz_range_text(f.cache->z_range.second, d), kXyzViewFont, text);
  fw::paint_localized_text(f.painter, {x, f.rect.Max.y - 21.0f}, {Align::Center, Align::Min},
                           xyz_range_text(f.cache->z_range.first, d), kXyzViewFont, text);
}

void xyz_paint_ring(const XyzFrame& f, double cursor) {
  const auto i = xyz_ring_index(f.cache->times, cursor);
  // There may be no sample to ring for this cursor, and an index taken from the times is checked
  // against the projected points before it is used.
  if (!i || *i >= f.cache->projected.size()) return;
  // A segment count of 0 lets ImGui choose one from the radius.
  f.painter->AddCircle(xyz_im(f.cache->projected[*i]), 5.0f, fw::to_im_u32(f.palette->cursor), 0,
                       1.6f);
}

void xyz_paint_info(const XyzFrame& f) {
  const PlotWindow& w = *f.w;
  fw::paint_localized_text(
      f.painter, {f.rect.Min.x + 6.0f, f.rect.Max.y - 4.0f}, {Align::Min, Align::Max},
      xyz_info_text(w.settings.xyz.xyz_yaw, w.settings.xyz.xyz_pitch, w.settings.xyz.xyz_zoom,
                    f.cache->points.size(), w.settings.xyz.xyz_persp),
      kXyzViewFont, fw::to_im_u32(f.palette->plot_text));
}

void xyz_paint_empty(const fw::Palette& pal, const ImRect& rect, ImDrawList* painter) {
  fw::paint_centred_wrapped(
      painter, fw::font(kXyzViewFont), rect, fw::pt(8.0f), fw::to_im_u32(pal.plot_text),
      translate("Choisissez les axes X, Y (et Z) — clic droit, ou glissez "
                "des canaux.",
                "Pick the X, Y (and Z) axes — right-click, or drop channels."));
}

}  // namespace

std::optional<double> xyz_plot(PlotWindow& window, const FrameContext& ctx,
                               const Dataset& session) {
  // ImGui sets SkipItems when nothing in the window would be seen, for instance when it is
  // collapsed. Input, cache refresh and menu are then all skipped.
  if (ImGui::GetCurrentWindow()->SkipItems) return std::nullopt;
  const ViewRegion region = take_view_region("xyz_view", window.id);
  // Claims the wheel for the item submitted last, so that it zooms the view instead of scrolling
  // the window. No other widget may come between this and take_view_region.
  ImGui::SetItemUsingMouseWheel();
  // Brings the stored angles and zoom into range before this frame's drag and wheel are applied to
  // them.
  xyz_clamp_view(window.settings.xyz.xyz_yaw, window.settings.xyz.xyz_pitch,
                 window.settings.xyz.xyz_zoom);
  if (region.active)
    xyz_rotate(window.settings.xyz.xyz_yaw, window.settings.xyz.xyz_pitch, region.drag.x,
               region.drag.y);
  if (region.hovered)
    xyz_wheel_zoom(window.settings.xyz.xyz_zoom,
                   ImGui::GetIO().MouseWheel * fw::plot::kPointsPerWheelNotch);

  // The cache is refreshed before its pointer is taken below, since the refresh may be what
  // creates it.
  refresh_xyz_cache(window, ctx, session);

  ImDrawList* painter = region.painter;
  painter->PushClipRect(region.rect.Min, region.rect.Max, true);
  fw::paint_plot_background(painter, region.rect.Min, region.rect.Max);
  XyzCache* cache = window.view_caches.xyz ? &*window.view_caches.xyz : nullptr;
  if (!cache || cache->points.empty()) {
    // Drops the positions of an earlier frame, which the click test further down would otherwise
    // still find.
    if (cache) cache->projected.clear();
    xyz_paint_empty(frame_palette(ctx), region.rect, painter);
  } else {
    XyzFrame f;
    f.painter = painter;
    f.rect = region.rect;
    f.projection = xyz_projection(window.settings.xyz.xyz_yaw, window.settings.xyz.xyz_pitch,
                                  window.settings.xyz.xyz_zoom, window.settings.xyz.xyz_persp,
                                  region.rect.Min.x, region.rect.Min.y, region.rect.GetWidth(),
                                  region.rect.GetHeight());
    f.session = &session;
    f.w = &window;
    f.cache = cache;
    f.palette = &frame_palette(ctx);
    // Recomputed each frame, because the projection depends on the angles, the zoom and the view's
    // rectangle even when the points are unchanged.
    xyz_project_all(f.projection, cache->points, cache->projected);
    xyz_paint_box(f);
    xyz_paint_axes(f);
    // The line goes under the squares, and the ring is painted after both so that it stays visible
    // in a dense cloud.
    xyz_paint_line(f);
    xyz_paint_points(f);
    if (cache->has_z) xyz_paint_scale(f);
    xyz_paint_ring(f, ctx.cursor_s);
    xyz_paint_info(f);
  }
  painter->PopClipRect();

  const ImVec2 pointer = ImGui::GetIO().MousePos;
  std::optional<double> moved;
  // The cache may not exist, and ImGui marks a missing mouse with an invalid position, so both are
  // tested before picking.
  if (region.clicked && cache && ImGui::IsMousePosValid(&pointer)) {
    if (const auto hit = xyz_pick(cache->projected, {pointer.x, pointer.y})) {
      moved = cache->times[*hit];
      // The ring was already painted at the old cursor, so a further frame is requested to move
      // it.
      fw::context().request_repaint();
    }
  }

  if (begin_view_popup("xyz_view", window.id, region.right_clicked)) {
    xyz_plot_settings(window, session);
    end_view_popup();
  }
  return moved;
}

}  // namespace vexo
