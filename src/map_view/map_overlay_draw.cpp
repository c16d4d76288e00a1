// Call flow, once per frame after the tiles: corner bands, compared tracks, the session's
// track (from the overlay cache's decimated layers), corner labels, split lines, the gate,
// the placement marks and click, the cars, the colour legend.
#include "map_view/map_overlay_draw.h"

#include <algorithm>
#include <cmath>

#include "VexoFramework/color.h"
#include "VexoFramework/localized_text.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "map_model/map_overlay_model.h"

namespace vexo {

namespace {

// The casts between the two point types below rely on equal layouts; this stops the build if their
// sizes part.
static_assert(sizeof(MapScreenPoint) == sizeof(ImVec2));

constexpr fw::Color kUniformTrack = fw::opaque(0, 120, 255);
constexpr fw::Color kHighlight = fw::opaque(255, 159, 26);
constexpr fw::Color kSplit = fw::opaque(42, 192, 208);
constexpr fw::Color kGateDark = fw::opaque(32, 36, 42);
constexpr fw::Color kWhite = fw::opaque(255, 255, 255);
constexpr fw::Color kCar = fw::opaque(230, 50, 50);
constexpr fw::Color kWindscreen = fw::opaque(220, 235, 255);
constexpr fw::Color kLegendFill{0, 0, 0, 150};
constexpr fw::Color kLegendText = fw::opaque(240, 242, 245);
constexpr fw::Color kLabelFillDark{18, 21, 25, 224};
constexpr fw::Color kLabelFillLight{224, 224, 224, 224};

fw::Color overlay_color(const MapColor& c) {
  return {c.r, c.g, c.b, c.a};
}
ImU32 overlay_u32(const MapColor& c) {
  return fw::to_im_u32(overlay_color(c));
}
ImU32 overlay_u32(const fw::Color& c) {
  return fw::to_im_u32(c);
}

ImVec2 as_im(MapScreenPoint p) {
  return {p.x, p.y};
}
MapScreenPoint as_map(ImVec2 p) {
  return {p.x, p.y};
}
// Looks at the same memory as ImVec2 without copying, so the result lives no longer than the
// points given.
const ImVec2* as_im_points(const MapScreenPoint* p) {
  return reinterpret_cast<const ImVec2*>(p);
}

// LatLon holds latitude first while the projection takes longitude first, hence the swap. Dropping
// it would mirror the point to another place on the globe.
ImVec2 project_lat_lon(const fw::MapProjection& projection, const LatLon& p) {
  return projection.project({p[1], p[0]});
}

// Draws each piece of a layer as its own polyline, in the uniform colour if there is one, or else
// in the piece's ramp colour. Level 0 is the ramp's start and kMapColorLevels - 1 its end; higher
// levels are held at the end.
void stroke_layer(ImDrawList& painter, const MapTrackLayer& layer, float thickness,
                  const std::optional<ImU32>& uniform) {
  for (const MapTrackPiece& piece : layer.pieces) {
    const ImU32 col =
        uniform
            ? *uniform
            : overlay_u32(map_ramp_color(std::min(piece.level / double(kMapColorLevels - 1), 1.0)));
    // A piece is a range of layer.screen with its end excluded, so begin 10 and end 14 draw four
    // points.
    painter.AddPolyline(as_im_points(layer.screen.data() + piece.begin),
                        static_cast<int>(piece.end - piece.begin), col, ImDrawFlags_None,
                        thickness);
  }
}

void draw_dot(ImDrawList& painter, ImVec2 p, ImU32 fill) {
  painter.AddCircleFilled(p, 6.0f, fill);
  painter.AddCircle(p, 6.0f, overlay_u32(kWhite), 0, 2.0f);
}

// A corner whose band is drawn, kept until its label is. The pointer leads into the overlay's own
// list, which must not change in between.
struct PlacedLabel {
  ImVec2 anchor;
  ImVec2 label;
  const MapCorner* corner;
};

// [SECTION] The steps

std::vector<PlacedLabel> draw_corner_bands(ImDrawList& painter,
                                           const std::vector<MapCorner>& corners,
                                           const fw::MapProjection& projection) {
  std::vector<PlacedLabel> placed;
  std::vector<ImVec2> path;
  for (const MapCorner& corner : corners) {
    // Such a corner gets no label either, as it never reaches the returned list.
    if (corner.path.size() < 2) continue;
    path.clear();
    for (const LatLon& p : corner.path) path.push_back(project_lat_lon(projection, p));
    // At 9 pixels the band is wider than any stroke of the session's track, so it still shows on
    // both sides once the track is drawn over it.
    painter.AddPolyline(path.data(), static_cast<int>(path.size()),
                        overlay_u32(fw::scaled(overlay_color(corner.color), 0.55f)),
                        ImDrawFlags_None, 9.0f);
    const ImVec2 anchor = project_lat_lon(projection, corner.anchor);
    // Worked out on screen points, so the label's place is found anew for each frame's pan and
    // zoom.
    const MapScreenPoint label = map_corner_label_point(
        std::span(reinterpret_cast<const MapScreenPoint*>(path.data()), path.size()),
        as_map(anchor));
    placed.push_back({anchor, as_im(label), &corner});
  }
  return placed;
}

// Describes the track and its highlighted stretch in a request, brings the cache up to date with
// it, then strokes the cache's layers. The caller must have checked that track_points is set.
void draw_own_track(ImDrawList& painter, const MapOverlay& overlay, MapOverlayCache& cache,
                    const fw::MapProjection& projection) {
  const std::vector<LonLat>& points = *overlay.track_points;
  const std::size_t n = points.size();
  // Values colour the track only when there is exactly one for each point; otherwise it is drawn
  // in the uniform colour.
  const bool colored = overlay.track_values && overlay.track_values->size() == n;
  MapTrackRequest request;
  request.points = points;
  request.track_version = overlay.track_version;
  if (colored) request.values = *overlay.track_values;
  request.color_lo = overlay.color_lo;
  request.color_hi = overlay.color_hi;
  // The highlight's end is excluded and held to the track's length. At least two points are needed
  // for a line: 5 to 7 covers points 5 and 6 and is drawn, while 5 to 6 holds one point and is
  // not.
  const std::size_t end = std::min(n, overlay.highlight_i1);
  const bool highlight = overlay.highlight && overlay.highlight_i0 + 1 < end;
  if (highlight) request.highlight = std::pair(overlay.highlight_i0, end);
  const ImVec2 c = projection.rect().GetCenter();
  // Has to come before the strokes, which read the layers it leaves in the cache for this view.
  update_map_track_cache(cache, request,
                         {c.x, c.y, projection.center_mercator(), projection.world_px()});

  const ImU32 uniform = overlay_u32(kUniformTrack);
  const ImU32 lap = overlay_u32(kHighlight);
  if (highlight && colored) {
    // The stretch goes under the coloured track, so the values stay readable and the highlight
    // shows as a rim of 1.6 pixels on each side.
    stroke_layer(painter, cache.stretch, 6.0f, lap);
    stroke_layer(painter, cache.track, 2.8f, std::nullopt);
  } else if (highlight) {
    stroke_layer(painter, cache.track, 2.5f, uniform);
    // With a single track colour there is nothing to keep readable, so here the stretch goes on
    // top and hides the thinner line.
    stroke_layer(painter, cache.stretch, 4.0f, lap);
  } else if (colored) {
    stroke_layer(painter, cache.track, 2.8f, std::nullopt);
  } else {
    stroke_layer(painter, cache.track, 2.5f, uniform);
  }
}

// Places labels greedily in list order: one whose box meets a box already drawn is left out whole,
// with its leader line and anchor dot. Earlier corners therefore win where the map is crowded.
void draw_corner_labels(ImDrawList& painter, const std::vector<PlacedLabel>& labels,
                        const fw::Palette& palette) {
  ImFont* font = fw::font(fw::FontId{11.0f});
  const MapColor unit{palette.plot_text.r, palette.plot_text.g, palette.plot_text.b,
                      palette.plot_text.a};
  const ImU32 fill = overlay_u32(palette.dark ? kLabelFillDark : kLabelFillLight);
  std::vector<MapBox> drawn;
  for (const PlacedLabel& placed : labels) {
    const MapCorner& corner = *placed.corner;
    const std::vector<MapLabelRow> rows = map_corner_label_rows(corner, unit);
    const ImRect rect = corner_label_rect(painter, placed.label, rows);
    const MapBox box{rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y};
    // Compared with drawn boxes only; a label that was left out does not block the ones after it.
    if (std::any_of(drawn.begin(), drawn.end(),
                    [&](const MapBox& other) { return map_boxes_meet(box, other); })) {
      continue;
    }
    const ImU32 col = overlay_u32(corner.color);
    painter.AddRectFilled({box.x0, box.y0}, {box.x1, box.y1}, fill, 4.0f);
    painter.AddRect({box.x0, box.y0}, {box.x1, box.y1}, col, 4.0f, ImDrawFlags_None, 1.0f);
    // The rows are set side by side on one line, each starting where the last one ended and
    // centred on the box's middle height.
    float x = box.x0 + 5.0f;
    const float mid = (box.y0 + box.y1) / 2.0f;
    for (const MapLabelRow& row : rows) {
      const ImVec2 size = fw::text_size(font, row.text);
      fw::draw_text(&painter, font, {x, mid - size.y / 2.0f}, overlay_u32(row.color), row.text);
      x += size.x;
    }
    drawn.push_back(box);
    // Drawn after its own box, though the box of a later label may still cover it.
    painter.AddLine(placed.anchor, placed.label,
                    overlay_u32(fw::scaled(overlay_color(corner.color), 0.8f)), 1.0f);
    painter.AddCircleFilled(placed.anchor, 3.0f, col);
  }
}

void draw_gate(ImDrawList& painter, const GateConfig& gate, const fw::MapProjection& projection) {
  const ImVec2 a = project_lat_lon(projection, gate.a);
  const ImVec2 b = project_lat_lon(projection, gate.b);
  // Dashes off the map are left out (a wide pad keeps the thick ends whole).
  const ImRect& r = projection.rect();
  std::vector<MapDash> dashes;
  map_gate_dashes(as_map(a), as_map(b),
                  std::pair(MapScreenPoint{r.Min.x - 16, r.Min.y - 16},
                            MapScreenPoint{r.Max.x + 16, r.Max.y + 16}),
                  dashes);
  const ImU32 white = overlay_u32(kWhite);
  const ImU32 dark = overlay_u32(kGateDark);
  for (const MapDash& d : dashes)
    painter.AddLine(as_im(d.a), as_im(d.b), d.white ? white : dark, 4.0f);
  // The end marks come after the dashes, so they cover the line's ends.
  for (const ImVec2& p : {a, b}) {
    painter.AddCircleFilled(p, 5.0f, dark);
    painter.AddCircle(p, 5.0f, white, 0, 2.0f);
  }
}

void draw_legend(ImDrawList& painter, const MapOverlay& overlay, const ImRect& r) {
  // The box is 40 pixels high and starts 48 above the map's lower edge, which leaves a margin of 8
  // below it as on its left.
  const ImVec2 box{r.Min.x + 8.0f, r.Max.y - 48.0f};
  painter.AddRectFilled(box, {box.x + 166.0f, box.y + 40.0f}, overlay_u32(kLegendFill), 4.0f);
  const ImU32 text = overlay_u32(kLegendText);
  const std::string title = map_legend_title(overlay.legend->first, overlay.legend->second);
  fw::draw_text(&painter, fw::font(fw::FontId{11.0f}), {box.x + 8.0f, box.y + 3.0f}, text, title);
  const ImVec2 bar{box.x + 8.0f, box.y + 18.0f};
  constexpr int kSteps = 48;
  constexpr float kWidth = 150.0f;
  for (int i = 0; i < kSteps; ++i) {
    // kWidth is a float, so the product and division keep their fractions: strips are 3.125 pixels
    // wide. Each strip ends where the next begins, by the same formula, so no gap opens.
    const float x0 = bar.x + kWidth * i / kSteps;
    const float x1 = bar.x + kWidth * (i + 1) / kSteps;
    painter.AddRectFilled({x0, bar.y}, {x1, bar.y + 10.0f},
                          overlay_u32(map_ramp_color(std::min(i / 47.0, 1.0))));
  }
  ImFont* small = fw::font(fw::FontId{10.0f});
  const float y = bar.y + 10.0f + 1.0f;
  const std::string lo = map_legend_value(overlay.color_lo);
  const std::string hi = map_legend_value(overlay.color_hi);
  fw::draw_text(&painter, small, {bar.x, y}, text, lo);
  // Moved left by its own width, so that the upper value ends flush with the bar.
  fw::draw_text(&painter, small, {bar.x + kWidth - fw::text_size(small, hi).x, y}, text, hi);
}

}  // namespace

// The order of the steps is the stacking order, later steps lying over earlier ones. It also
// writes the user's click back through the overlay.
void map_plugin_draw(MapOverlay& overlay, ImDrawList& painter, const fw::MapResponse& response,
                     const fw::MapProjection& projection, const fw::Palette& palette) {
  // 1. Corner bands.
  std::vector<PlacedLabel> labels;
  // Only the bands are drawn now; the labels wait until the tracks are down, so that no track runs
  // over their text.
  if (overlay.corners) labels = draw_corner_bands(painter, *overlay.corners, projection);

  // 2. Compared tracks.
  const bool compared = overlay.compare_tracks && !overlay.compare_tracks->empty();
  // One or more compared tracks replace the session's own track; an empty list leaves it in place.
  if (compared) {
    std::vector<ImVec2> points;
    for (const MapCompareTrack& track : *overlay.compare_tracks) {
      if (track.points.size() < 2) continue;
      points.clear();
      for (const LonLat& p : track.points) points.push_back(projection.project(p));
      painter.AddPolyline(points.data(), static_cast<int>(points.size()), overlay_u32(track.color),
                          ImDrawFlags_None, 2.8f);
    }
  }

  // 3. The session's track.
  if (!compared && overlay.track_points && overlay.track_points->size() >= 2) {
    if (overlay.cache) {
      draw_own_track(painter, overlay, *overlay.cache, projection);
    } else {
      // Without a kept cache the layers are built for this frame alone, at the cost of doing the
      // work again on the next.
      MapOverlayCache scratch;
      draw_own_track(painter, overlay, scratch, projection);
    }
  }

  // 4. Corner labels.
  draw_corner_labels(painter, labels, palette);

  // 5. Split lines.
  if (!overlay.splits.empty()) {
    const ImU32 col = overlay_u32(kSplit);
    for (const Seg& s : overlay.splits) {
      const ImVec2 a = project_lat_lon(projection, s.a);
      const ImVec2 b = project_lat_lon(projection, s.b);
      painter.AddLine(a, b, col, 3.0f);
      painter.AddCircleFilled(a, 3.5f, col);
      painter.AddCircleFilled(b, 3.5f, col);
    }
  }

  // 6. Gate.
  if (overlay.gate) draw_gate(painter, *overlay.gate, projection);

  // 7. Placement.
  if (overlay.placing) {
    const ImU32 mark = overlay_u32(palette.cursor);
    if (overlay.pending_point) {
      const ImVec2 p = project_lat_lon(projection, *overlay.pending_point);
      painter.AddCircleFilled(p, 5.0f, mark);
      // A preview from the point already set to the pointer, shown only while the pointer is over
      // the map.
      if (response.hovered && response.pointer) painter.AddLine(p, *response.pointer, mark, 2.0f);
    }
    // Needs a place to write the result to; the position is stored there and acting on it is left
    // to the caller.
    if (response.clicked && response.pointer && overlay.click) {
      const std::array<double, 2> lon_lat = projection.unproject(*response.pointer);
      *overlay.click = LatLon{lon_lat[1], lon_lat[0]};
    }
  }

  // 8. Cars: the compared cars, or else the session's own.
  const auto draw_car = [&](ImVec2 p, const std::optional<double>& heading, ImU32 col) {
    // Without a heading the car has no direction to show, so it becomes a round dot.
    if (heading) {
      draw_car_silhouette(painter, p, *heading, col);
    } else {
      draw_dot(painter, p, col);
    }
  };
  // As with the tracks, an empty list of compared cars falls back to the session's own car.
  if (overlay.car_markers && !overlay.car_markers->empty()) {
    for (const MapCarMarker& m : *overlay.car_markers) {
      draw_car(projection.project({m.lon, m.lat}), m.heading, overlay_u32(m.color));
    }
  } else if (overlay.car_known) {
    draw_car(projection.project(overlay.car_pos), overlay.car_heading, overlay_u32(kCar));
  }

  // 9. Colour legend.
  if (overlay.legend) draw_legend(painter, overlay, response.rect);
}

ImRect corner_label_rect(const ImDrawList&, ImVec2 label_point,
                         const std::vector<MapLabelRow>& rows) {
  // Must be the font that draw_corner_labels writes with, or the text would not fit the box
  // measured here.
  ImFont* font = fw::font(fw::FontId{11.0f});
  float width = 0.0f;
  // Widths are added up because the rows stand side by side, not one below the other.
  for (const MapLabelRow& row : rows) width += fw::text_size(font, row.text).x;
  const MapBox box = map_corner_label_box(as_map(label_point), width);
  return {box.x0, box.y0, box.x1, box.y1};
}

// Draws the body, its white outline, then the windscreen, which has to come last to stay visible
// and marks which way the car faces.
void draw_car_silhouette(ImDrawList& painter, ImVec2 p, double heading, ImU32 colour) {
  const MapCarShape shape = map_car_shape(as_map(p), heading);
  const ImVec2* body = as_im_points(shape.body.data());
  painter.AddConvexPolyFilled(body, static_cast<int>(shape.body.size()), colour);
  // The closed flag joins the last point to the first, so the outline needs no repeated point.
  painter.AddPolyline(body, static_cast<int>(shape.body.size()), overlay_u32(kWhite),
                      ImDrawFlags_Closed, 1.5f);
  painter.AddLine(as_im(shape.windscreen[0]), as_im(shape.windscreen[1]), overlay_u32(kWindscreen),
                  1.6f);
}

}  // namespace vexo
