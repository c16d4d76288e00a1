/*
 * Paints decoded tiles from back to front by walking a fixed table of passes, each tied to one
 * layer name and one geometry type. For each matching feature a style is looked up by its class
 * where the pass has styles, its points are turned into texture pixels by PlacedParts, and the
 * result goes to a GroundSurface. Roads take two passes: the casing pass places them and keeps
 * them in PlacedRoads, and the fill pass draws from that store, so it must come later. The placing
 * buffers are shared by all features of a call, so a feature's rings last only until the next one
 * is placed.
 */
#include "map_model/vector_ground_paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace vexo {
namespace {

// Red sits in the lowest byte: rgb(166, 199, 232) is 0xE8C7A6. kGroundBase is packed the same way.
constexpr GroundRgb rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | (g << 8) | (b << 16);
}

// One land class, matched exactly and with case, and its fill colour.
struct AreaStyle {
  std::string_view cls;
  GroundRgb colour;
};

// A class missing from this table is left unpainted, so the ground below it shows through.
constexpr std::array kLandCover{
    AreaStyle{"farmland", rgb(206, 229, 192)}, AreaStyle{"grass", rgb(206, 229, 192)},
    AreaStyle{"meadow", rgb(206, 229, 192)},   AreaStyle{"park", rgb(206, 229, 192)},
    AreaStyle{"wood", rgb(173, 209, 162)},     AreaStyle{"forest", rgb(173, 209, 162)},
    AreaStyle{"sand", rgb(240, 230, 192)},     AreaStyle{"beach", rgb(240, 230, 192)},
    AreaStyle{"rock", rgb(216, 212, 204)},     AreaStyle{"bare_rock", rgb(216, 212, 204)},
    AreaStyle{"ice", rgb(232, 240, 244)},      AreaStyle{"glacier", rgb(232, 240, 244)},
    AreaStyle{"wetland", rgb(195, 222, 204)},
};

constexpr std::array kLandUse{
    AreaStyle{"residential", rgb(227, 223, 215)},   AreaStyle{"suburb", rgb(227, 223, 215)},
    AreaStyle{"neighbourhood", rgb(227, 223, 215)}, AreaStyle{"industrial", rgb(231, 222, 214)},
    AreaStyle{"commercial", rgb(231, 222, 214)},    AreaStyle{"retail", rgb(231, 222, 214)},
    AreaStyle{"railway", rgb(231, 222, 214)},       AreaStyle{"pitch", rgb(194, 222, 198)},
    AreaStyle{"track", rgb(194, 222, 198)},         AreaStyle{"stadium", rgb(194, 222, 198)},
    AreaStyle{"playground", rgb(194, 222, 198)},    AreaStyle{"cemetery", rgb(201, 219, 194)},
    AreaStyle{"school", rgb(234, 227, 211)},        AreaStyle{"college", rgb(234, 227, 211)},
    AreaStyle{"university", rgb(234, 227, 211)},    AreaStyle{"hospital", rgb(234, 227, 211)},
};

// Width is in metres on the ground, turned into pixels when drawn. Without a casing the road gets
// its fill stroke alone.
struct RoadStyle {
  std::string_view cls;
  double width_m;
  std::optional<GroundRgb> casing;
  GroundRgb fill;
};

// Searched for roads only, so "track" and "residential" can also stand in kLandUse with another
// meaning and colour.
constexpr std::array kRoads{
    RoadStyle{"motorway", 9, rgb(201, 145, 68), rgb(247, 192, 107)},
    RoadStyle{"motorway_link", 9, rgb(201, 145, 68), rgb(247, 192, 107)},
    RoadStyle{"trunk", 8, rgb(201, 163, 92), rgb(249, 209, 139)},
    RoadStyle{"trunk_link", 8, rgb(201, 163, 92), rgb(249, 209, 139)},
    RoadStyle{"primary", 7.5, rgb(194, 172, 116), rgb(252, 227, 168)},
    RoadStyle{"primary_link", 7.5, rgb(194, 172, 116), rgb(252, 227, 168)},
    RoadStyle{"secondary", 6.5, rgb(180, 174, 162), rgb(255, 255, 255)},
    RoadStyle{"secondary_link", 6.5, rgb(180, 174, 162), rgb(255, 255, 255)},
    RoadStyle{"tertiary", 6, rgb(180, 174, 162), rgb(255, 255, 255)},
    RoadStyle{"tertiary_link", 6, rgb(180, 174, 162), rgb(255, 255, 255)},
    RoadStyle{"minor", 5, rgb(195, 190, 178), rgb(255, 255, 255)},
    RoadStyle{"street", 5, rgb(195, 190, 178), rgb(255, 255, 255)},
    RoadStyle{"residential", 5, rgb(195, 190, 178), rgb(255, 255, 255)},
    RoadStyle{"unclassified", 5, rgb(195, 190, 178), rgb(255, 255, 255)},
    RoadStyle{"living_street", 5, rgb(195, 190, 178), rgb(255, 255, 255)},
    RoadStyle{"service", 3, rgb(205, 200, 188), rgb(255, 255, 255)},
    RoadStyle{"driveway", 3, rgb(205, 200, 188), rgb(255, 255, 255)},
    RoadStyle{"parking_aisle", 3, rgb(205, 200, 188), rgb(255, 255, 255)},
    RoadStyle{"track", 2.2, std::nullopt, rgb(184, 168, 140)},
    RoadStyle{"rail", 2, std::nullopt, rgb(142, 142, 146)},
    RoadStyle{"transit", 2, std::nullopt, rgb(142, 142, 146)},
    RoadStyle{"path", 1.6, std::nullopt, rgb(168, 156, 138)},
    RoadStyle{"footway", 1.6, std::nullopt, rgb(168, 156, 138)},
    RoadStyle{"cycleway", 1.6, std::nullopt, rgb(168, 156, 138)},
    RoadStyle{"bridleway", 1.6, std::nullopt, rgb(168, 156, 138)},
    RoadStyle{"pedestrian", 1.6, std::nullopt, rgb(168, 156, 138)},
    RoadStyle{"steps", 1.6, std::nullopt, rgb(168, 156, 138)},
};

// Shared by water areas and waterway lines, so that a river drawn as a line runs into a lake
// without a visible edge.
constexpr GroundRgb kWater = rgb(166, 199, 232);
constexpr GroundRgb kBuilding = rgb(214, 207, 196);
constexpr GroundRgb kBuildingOutline = rgb(187, 178, 164);

enum class Pass { LandCover, LandUse, Water, Waterway, Casing, RoadFill, Building };

struct PassLayer {
  Pass pass;
  std::string_view layer;
  std::uint8_t geom;
};

// The order is the stacking order, later entries covering earlier ones. All casings come before
// all fills, so where two roads cross, the fills join and no casing cuts through them. Casing must
// stay ahead of RoadFill, which has nothing to draw until the casing pass has filled PlacedRoads.
constexpr std::array kPasses{
    PassLayer{Pass::LandCover, "landcover", kGeomPolygon},
    PassLayer{Pass::LandUse, "landuse", kGeomPolygon},
    PassLayer{Pass::Water, "water", kGeomPolygon},
    PassLayer{Pass::Waterway, "waterway", kGeomLineString},
    PassLayer{Pass::Casing, "transportation", kGeomLineString},
    PassLayer{Pass::RoadFill, "transportation", kGeomLineString},
    PassLayer{Pass::Building, "building", kGeomPolygon},
};

// The value text of the feature's first usable "class" pair, if any.
std::optional<std::string_view> feature_class(const TileLayer& layer, const TileFeature& f) {
  // A "class" pair whose value index is out of range does not end the search; a later usable pair
  // still counts.
  for (const TileTag& tag : layer.tags_of(f)) {
    if (tag.key < layer.keys.size() && layer.keys[tag.key] == "class" &&
        tag.value < layer.values.size()) {
      return layer.values[tag.value];
    }
  }
  return std::nullopt;
}

// Returns the first entry with exactly this class, or null when the feature has no class or the
// table does not list it. The pointer is into the table itself, so it stays valid as long as the
// table does.
template <class Table>
auto find_style(const Table& table, std::optional<std::string_view> cls) -> const
    typename Table::value_type* {
  if (!cls) return nullptr;
  for (const auto& entry : table) {
    if (entry.cls == *cls) return &entry;
  }
  return nullptr;
}

// Texture coordinates beyond the float range stay at its ends rather than become an
// undefined conversion; NaN stays NaN and gives no crossing.
// Written as a minimum and a maximum (each keeps a NaN), which need no branch.
float to_texture_float(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // The argument order matters: std::max and std::min return their first argument when a
  // comparison with NaN is false, so v has to come first to keep its NaN.
  return static_cast<float>(std::min(std::max(v, -kMax), kMax));
}

// The parts of one feature in texture pixels, in buffers kept from feature to feature.
class PlacedParts {
 public:
  // Replaces the rings of the feature placed before, so spans taken from rings() or closed() must
  // be used up before the next call.
  void place(const TileFeature& feature, const TileLayer& layer, const VectorTile& tile,
             const GroundPlacement& at) {
    // A power-of-two extent (4096 in practice) divides exactly as a multiplication by its
    // reciprocal, which is several times cheaper.
    if ((layer.extent & (layer.extent - 1)) == 0) {  // 0 counts as 1
      // An extent of 0 would make the reciprocal infinite; 1.0 leaves the point as it is.
      const double inverse = layer.extent == 0 ? 1.0 : 1.0 / static_cast<double>(layer.extent);
      place_scaled(feature, layer, tile, at, [inverse](double v) { return v * inverse; });
    } else {
      // For an extent such as 1000 the reciprocal is itself rounded, so the division is kept.
      const double extent = static_cast<double>(layer.extent);
      place_scaled(feature, layer, tile, at, [extent](double v) { return v / extent; });
    }
  }
  // Cut to used_, since rings past it may still hold points of an earlier feature with more parts.
  std::span<const GroundRing> rings() const { return {rings_.data(), used_}; }
  // A part with its first point repeated at its end, for outlines.
  std::span<const GroundPoint> closed(std::size_t i) {
    // The repeat goes into the stored ring, so rings() shows it too until the next placing resizes
    // the ring. Call it once for each part, after the fill that wants open rings.
    GroundRing& ring = rings_[i];
    if (!ring.empty()) ring.push_back(ring.front());
    return ring;
  }

 private:
  template <class ToTile>
  void place_scaled(const TileFeature& feature, const TileLayer& layer, const VectorTile& tile,
                    const GroundPlacement& at, const ToTile& to_tile) {
    // The same for every feature of a call, and a library call to make.
    if (at.shift != scale_shift_) {
      scale_shift_ = at.shift;
      // The cap keeps the cast to int in range. 2^2000 is already infinite as a double, so larger
      // shifts lose nothing by it.
      scale_ = std::ldexp(1.0, static_cast<int>(std::min<std::uint32_t>(at.shift, 2000)));
    }
    const double scale = scale_;
    const double tx = static_cast<double>(tile.x);
    const double ty = static_cast<double>(tile.y);
    const double x0 = static_cast<double>(at.x0);
    const double y0 = static_cast<double>(at.y0);
    const std::span<const TilePart> parts = layer.parts_of(feature);
    // Grows only, so that the rings' memory is used again instead of being freed after a feature
    // with few parts.
    if (rings_.size() < parts.size()) rings_.resize(parts.size());
    used_ = parts.size();
    for (std::size_t i = 0; i < used_; ++i) {
      const std::span<const TilePoint> points = layer.points_of(parts[i]);
      GroundRing& ring = rings_[i];
      ring.resize(points.size());
      for (std::size_t k = 0; k < points.size(); ++k) {
        const TilePoint& p = points[k];
        // Worked in doubles because large tile columns would eat up a float's digits before the
        // area's origin is taken off. With extent 4096, p.x 2048, tile column 2, scale 4, x0 9 and
        // 256-pixel tiles: (0.5 + 2) × 4 - 9 = 1, so the point lands at pixel 256.
        ring[k] = {to_texture_float(((to_tile(p.x) + tx) * scale - x0) * at.tile_px),
                   to_texture_float(((to_tile(p.y) + ty) * scale - y0) * at.tile_px)};
      }
    }
  }

  std::vector<GroundRing> rings_;
  std::size_t used_ = 0;
  std::uint32_t scale_shift_ = 0;
  double scale_ = 1.0;  // 2^scale_shift_
};

// Passes the painter's calls on to the raster functions. It holds the canvas by reference, so the
// canvas must outlive it.
class CanvasSurface final : public GroundSurface {
 public:
  explicit CanvasSurface(GroundCanvas& canvas) : canvas_(canvas) {}
  void fill(std::span<const GroundRing> rings, GroundRgb colour) override {
    fill_polygon(canvas_, rings, colour);
  }
  void stroke(std::span<const GroundPoint> points, float width, GroundRgb colour) override {
    stroke_polyline(canvas_, points, width, colour);
  }

 private:
  GroundCanvas& canvas_;
};

// The styled roads of the casing pass, kept for the fill pass: each one's width, colour and
// parts in texture pixels.
class PlacedRoads {
 public:
  // Finds the style first, so an unlisted road costs no placing. The points are copied because the
  // shared parts buffer is overwritten by the next feature.
  void add_and_stroke_casing(GroundSurface& surface, const TileLayer& layer,
                             const TileFeature& feature, const VectorTile& tile,
                             const GroundPlacement& at, PlacedParts& parts) {
    const RoadStyle* road = find_style(kRoads, feature_class(layer, feature));
    if (road == nullptr) return;
    const float width = ground_width_px(road->width_m, at.metres_per_pixel);
    parts.place(feature, layer, tile, at);
    const std::span<const GroundRing> rings = parts.rings();
    // Taken before the loop adds this road's parts, so parts_.size() is the index of its first
    // one.
    roads_.push_back({width, road->fill, parts_.size(), rings.size()});
    for (const GroundRing& part : rings) {
      // Stored as a start and a count, not as a pointer, since points_ may move its memory as it
      // grows.
      parts_.push_back({points_.size(), part.size()});
      points_.insert(points_.end(), part.begin(), part.end());
      // The extra 2.4 pixels leave a rim of 1.2 on each side: a motorway at 1 metre per pixel has
      // a fill of 9 over a casing of 11.4.
      if (road->casing) surface.stroke(part, width + 2.4f, *road->casing);
    }
  }

  void stroke_fills(GroundSurface& surface) const {
    for (const Road& road : roads_) {
      // Roads without a casing are in the store as well and get their only stroke here.
      for (std::size_t i = road.first_part; i < road.first_part + road.part_count; ++i) {
        const std::span<const GroundPoint> points(points_.data() + parts_[i].first,
                                                  parts_[i].count);
        surface.stroke(points, road.width, road.fill);
      }
    }
  }

 private:
  struct Road {
    float width;
    GroundRgb fill;
    std::size_t first_part, part_count;
  };
  struct Part {
    std::size_t first, count;
  };
  // Nothing empties these three, so one PlacedRoads serves one painting; used for a second, it
  // would draw the first one's roads again.
  std::vector<Road> roads_;
  std::vector<Part> parts_;
  std::vector<GroundPoint> points_;
};

void paint_feature(GroundSurface& surface, Pass pass, const TileLayer& layer,
                   const TileFeature& feature, const VectorTile& tile, const GroundPlacement& at,
                   PlacedParts& parts) {
  switch (pass) {
    case Pass::LandCover:
    case Pass::LandUse: {
      const AreaStyle* style = pass == Pass::LandCover
                                   ? find_style(kLandCover, feature_class(layer, feature))
                                   : find_style(kLandUse, feature_class(layer, feature));
      // Left before placing, so a feature without a style costs only the lookup.
      if (style == nullptr) return;
      parts.place(feature, layer, tile, at);
      surface.fill(parts.rings(), style->colour);
      return;
    }
    case Pass::Water:
      parts.place(feature, layer, tile, at);
      // Every water polygon is painted, whatever its class.
      surface.fill(parts.rings(), kWater);
      return;
    case Pass::Building:
      parts.place(feature, layer, tile, at);
      surface.fill(parts.rings(), kBuilding);
      for (std::size_t i = 0; i < parts.rings().size(); ++i) {
        if (parts.rings()[i].empty()) continue;
        // Stroked after the fill, so the outline lies on top of it and the fill has seen the rings
        // still open.
        surface.stroke(parts.closed(i), 1.2f, kBuildingOutline);
      }
      return;
    case Pass::Waterway: {
      // At 1 metre per pixel this gives 2.5 pixels; at 5 it would be 0.5 and is raised to 1.2, so
      // streams stay visible on wide areas.
      const float width = ground_width_px(2.5, at.metres_per_pixel);
      parts.place(feature, layer, tile, at);
      for (const GroundRing& part : parts.rings()) surface.stroke(part, width, kWater);
      return;
    }
    case Pass::Casing:
    case Pass::RoadFill:
      return;  // both painted through PlacedRoads
  }
}

}  // namespace

GroundCanvas make_ground_canvas(std::uint64_t side) {
  // Written a pixel at a time rather than a byte at a time.
  constexpr std::array<std::uint8_t, 4> kPixel{236, 233, 225, 255};
  GroundCanvas canvas{std::vector<std::uint8_t>(side * side * 4), side, side};
  std::uint8_t* px = canvas.pixels.data();
  for (std::size_t i = 0; i < canvas.pixels.size(); i += 4) std::memcpy(px + i, kPixel.data(), 4);
  return canvas;
}

float ground_width_px(double metres, double metres_per_pixel) {
  // Limited in 64 bits first: a quotient beyond the float range has no float to become.
  const double px = metres / metres_per_pixel;
  // Written as a negation so that NaN, for which every comparison is false, takes this branch too.
  // Negative quotients also end here.
  if (!(px >= 1.2)) return 1.2f;
  // Takes infinity as well, so a road of 9 metres at 0 metres per pixel is 48 pixels wide.
  if (px > 48.0) return 48.0f;
  return std::max(static_cast<float>(px), 1.2f);
}

void paint_vector_tiles(GroundSurface& surface, std::span<const VectorTile> tiles,
                        const GroundPlacement& placement) {
  PlacedParts parts;
  PlacedRoads roads;
  // Passes are the outer loop and tiles the inner one, so one tile's land cannot cover a road that
  // a neighbouring tile has drawn across their common edge.
  for (const PassLayer& pass : kPasses) {
    // The fill pass strokes the very roads the casing pass styled and placed, in the same
    // order: it takes them from there rather than finding and placing them again.
    if (pass.pass == Pass::RoadFill) {
      roads.stroke_fills(surface);
      continue;
    }
    for (const VectorTile& tile : tiles) {
      for (const TileLayer& layer : tile.layers) {
        if (layer.name != pass.layer) continue;
        for (const TileFeature& feature : layer.features) {
          // A layer can mix geometry types; a polygon in "transportation", for instance, is not
          // drawn as a road.
          if (feature.geom_type != pass.geom) continue;
          if (pass.pass == Pass::Casing) {
            roads.add_and_stroke_casing(surface, layer, feature, tile, placement, parts);
          } else {
            paint_feature(surface, pass.pass, layer, feature, tile, placement, parts);
          }
        }
      }
    }
  }
}

// Same painting with the canvas as its target; the surface lives for this call only.
void paint_vector_tiles(GroundCanvas& canvas, std::span<const VectorTile> tiles,
                        const GroundPlacement& placement) {
  CanvasSurface surface(canvas);
  paint_vector_tiles(surface, tiles, placement);
}

}  // namespace vexo
