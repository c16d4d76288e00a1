/*
 * Plots the window's first curve across and its second upward, around a common centre. Each frame,
 * gg_plot refreshes the cached cloud, gets the scale from the setting and those points, and builds
 * one geometry from the region and the scale. Rings, cloud, tail and marker all use that geometry,
 * so a value falls in the same place in each layer. The layers are painted from back to front
 * inside the clip rectangle, the two value lines last, and the menu follows.
 */
#include "plot_view/instruments/gg_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <numbers>

#include "VexoFramework/color.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "i18n/i18n.h"
#include "plot_model/instruments/gg_model.h"
#include "plot_model/instruments/instrument_model.h"
#include "plot_view/common/frame_palette.h"
#include "plot_view/common/view_region.h"
#include "plot_view/instruments/gg_menus.h"

namespace vexo {
namespace {

using fw::Align;

constexpr const char* kGgRegion = "gg_view";
constexpr fw::FontId kGgRingFont{10.0f, fw::Family::Monospace};
constexpr fw::FontId kGgValueFont{12.0f, fw::Family::Monospace};
constexpr float kGgDotRadius = 1.3f;
constexpr int kGgDotSides = 8;

ImVec2 gg_im(GgPoint2 p) {
  return {p.x, p.y};
}

fw::Color gg_colour(CurveColor c) {
  return {c.r, c.g, c.b, c.a};
}

// The cloud's dots written straight into the draw list: up to 40,000 of them a frame, each an
// octagon without the anti-aliased fringe, which at this size would only double the vertices.
void paint_gg_cloud(ImDrawList* painter, const GgGeometry& g,
                    std::span<const GgPointCache::Point> points, ImU32 colour) {
  if (points.empty()) return;
  std::array<ImVec2, kGgDotSides> rim;
  for (int k = 0; k < kGgDotSides; ++k) {
    // The corners are worked out once, 45 degrees apart, and then only moved to each dot: k = 0
    // gives (1.3, 0) and k = 2 gives (0, 1.3).
    const double a = 2.0 * std::numbers::pi * k / kGgDotSides;
    rim[k] = {kGgDotRadius * static_cast<float>(std::cos(a)),
              kGgDotRadius * static_cast<float>(std::sin(a))};
  }
  // Every vertex points at the white pixel of ImGui's texture, so the dots show the plain vertex
  // colour.
  const ImVec2 uv = painter->_Data->TexUvWhitePixel;
  // A polygon of 8 corners splits into 6 triangles, which makes 18 indices per dot.
  constexpr int kIdx = 3 * (kGgDotSides - 2);
  // Makes room for the whole cloud in one call: 100 points take 1800 indices and 800 vertices. The
  // loop below must write exactly that many, because ImGui draws all that was reserved.
  painter->PrimReserve(kIdx * static_cast<int>(points.size()),
                       kGgDotSides * static_cast<int>(points.size()));
  for (const auto& p : points) {
    const GgPoint2 c = g.at(p.x, p.y);
    const auto base = static_cast<ImDrawIdx>(painter->_VtxCurrentIdx);
    for (int k = 0; k < kGgDotSides; ++k) {
      painter->_VtxWritePtr[k] = {{c.x + rim[k].x, c.y + rim[k].y}, uv, colour};
    }
    // A fan around the dot's first corner: (0, 1, 2), (0, 2, 3) and so on up to (0, 6, 7).
    for (int k = 1; k + 1 < kGgDotSides; ++k) {
      painter->_IdxWritePtr[0] = base;
      painter->_IdxWritePtr[1] = static_cast<ImDrawIdx>(base + k);
      painter->_IdxWritePtr[2] = static_cast<ImDrawIdx>(base + k + 1);
      painter->_IdxWritePtr += 3;
    }
    // The write pointer and the running index move together. If they drifted apart, the next dot,
    // and whatever is drawn after the cloud, would refer to the wrong vertices.
    painter->_VtxWritePtr += kGgDotSides;
    painter->_VtxCurrentIdx += kGgDotSides;
  }
}

void paint_gg_rings(const fw::Palette& pal, ImDrawList* painter, const GgGeometry& g,
                    double scale) {
  const ImU32 grid = fw::to_im_u32(pal.grid_minor);
  const ImU32 text = fw::to_im_u32(pal.plot_text);
  for (const GgRing& ring : gg_rings(scale)) {
    // The ring's value becomes a radius in pixels: at 100 pixels per unit, the ring of 1.5 has a
    // radius of 150. The segment count of 0 below lets ImGui choose one to suit the radius.
    const float r = g.per_unit * static_cast<float>(ring.value);
    painter->AddCircle(gg_im(g.centre), r, grid, 0, 1.0f);
    fw::paint_localized_text(painter, {g.centre.x + 2.0f, g.centre.y - r - 2.0f},
                             {Align::Min, Align::Max}, ring.label, kGgRingFont, text);
  }
  const ImU32 axis = fw::to_im_u32(pal.grid_major);
  painter->AddLine({g.centre.x - g.radius, g.centre.y}, {g.centre.x + g.radius, g.centre.y}, axis,
                   1.0f);
  painter->AddLine({g.centre.x, g.centre.y - g.radius}, {g.centre.x, g.centre.y + g.radius}, axis,
                   1.0f);
}

void paint_gg_tail(const fw::Palette& pal, ImDrawList* painter, const std::vector<GgPoint2>& tail) {
  // One point makes no line.
  if (tail.size() < 2) return;
  std::vector<ImVec2> line(tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) line[i] = gg_im(tail[i]);
  const ImU32 colour = fw::to_im_u32(fw::scaled(pal.cursor, 0.8f));
  painter->AddPolyline(line.data(), static_cast<int>(line.size()), colour, ImDrawFlags_None, 1.6f);
}

void paint_gg_marker(const fw::Palette& pal, ImDrawList* painter, const GgGeometry& g, double x,
                     double y) {
  // A NaN or infinite value on either axis has no place on the diagram, so the marker is left out;
  // the value lines are still written for it.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const ImU32 cursor = fw::to_im_u32(pal.cursor);
  const ImVec2 p = gg_im(g.at(x, y));
  painter->AddCircleFilled(p, 4.5f, cursor);
  painter->AddCircle(p, 7.0f, cursor, 0, 1.5f);
}

}  // namespace

void gg_plot(PlotWindow& window, const FrameContext& ctx, const Dataset& session, double cursor) {
  if (window.curves.size() < 2) {
    show_drop_hint(
        translate("Déposez 2 canaux : latéral (X) puis longitudinal (Y) — ex. acc_y, acc_x.",
                  "Drop 2 channels: lateral (X) then longitudinal (Y) — e.g. acc_y, acc_x."));
    return;
  }
  // Has to come before gg_points is dereferenced below, since swapping the channels in the menu
  // empties it.
  refresh_gg_points(window, ctx, session);
  const ViewRegion region = take_view_region(kGgRegion, window.id);
  const std::span<const GgPointCache::Point> points = window.gg_points->points;
  const double scale = gg_scale(window.settings.gg.gg_max, points);
  const ImRect& r = region.rect;
  const GgGeometry g = gg_geometry(r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight(), scale);
  const PlotCurve& cx = window.curves[0];
  const PlotCurve& cy = window.curves[1];
  const CurveSamples sx = curve_samples(cx, session);
  const CurveSamples sy = curve_samples(cy, session);
  // Each curve has its own shift, so one cursor can mean two sample times: at 10, with shifts of 0
  // and 0.5, X is read near 10 and Y near 9.5.
  const double x_now = value_near(sx, cursor - cx.shift_x);
  const double y_now = value_near(sy, cursor - cy.shift_x);

  ImDrawList* painter = region.painter;
  painter->PushClipRect(r.Min, r.Max, true);
  const fw::Palette& pal = frame_palette(ctx);
  paint_gg_rings(pal, painter, g, scale);
  // The cloud takes the Y curve's colour at half strength, which lets the tail and the marker
  // stand out over it.
  paint_gg_cloud(painter, g, points, fw::to_im_u32(fw::scaled(gg_colour(cy.color), 0.5f)));
  paint_gg_tail(pal, painter, gg_tail_points(sx, sy, cursor, g));
  paint_gg_marker(pal, painter, g, x_now, y_now);
  const double now[2] = {x_now, y_now};
  // X is written first and Y 16 lower, each in its own curve's colour; the index picks both the
  // curve and its value.
  for (int line = 0; line < 2; ++line) {
    const PlotCurve& c = window.curves[line];
    fw::paint_localized_text(painter, {r.Min.x + 8.0f, r.Min.y + 6.0f + 16.0f * line},
                             {Align::Min, Align::Min}, gg_value_line(session, c, now[line]),
                             kGgValueFont, fw::to_im_u32(gg_colour(c.color)));
  }
  painter->PopClipRect();

  // The swap in this menu drops the cached cloud that the points span refers to, so nothing may
  // read the span after this.
  if (begin_view_popup(kGgRegion, window.id, region.right_clicked)) {
    gg_plot_settings(window, scale, session);
    end_view_popup();
  }
}

}  // namespace vexo
