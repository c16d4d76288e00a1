// The slippy map in headless frames: its projection, the pan, wheel and double-click
// gestures, clicks told apart from drags, the zoom range, tiles and their coarser stand-ins,
// the attribution and the overlay's clipping.
#include "VexoFramework/map/slippy_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "VexoFramework/map/map_textures.h"
#include "VexoFramework/map/tile_cover.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"

namespace vexo::fw {
namespace {

using testing::HeadlessUi;

const std::array<double, 2> kSmapParis{2.2945, 48.8584};
const ImRect kSmapRect{0, 0, 800, 600};

// Tiles held ready by index; each image's first four bytes carry its serial.
class SmapFakeTiles final : public MapTiles {
 public:
  int top = 19;
  // Every tile of this level is ready, on top of the ones added.
  std::optional<int> whole_level;
  // Each answer is a new image (a source that decodes again), for eviction.
  bool fresh_serials = false;
  std::vector<TileIndex> asked;
  std::vector<TileIndex> asked_cached;

  void add(const TileIndex& t) { ready_[key(t)] = next_serial_++; }

  std::optional<MapTileImage> tile(const TileIndex& t) override {
    asked.push_back(t);
    return answer(t);
  }
  std::optional<MapTileImage> cached(const TileIndex& t) override {
    asked_cached.push_back(t);
    return answer(t);
  }
  int max_zoom() const override { return top; }
  std::string_view attribution() const override { return "OpenStreetMap contributors"; }

  static std::uint32_t serial_of(const RgbaImage& image) {
    std::uint32_t s = 0;
    std::memcpy(&s, image.pixels.data(), 4);
    return s;
  }
  std::uint64_t serial_of(const TileIndex& t) const { return ready_.at(key(t)); }

 private:
  using Key = std::tuple<int, std::int64_t, std::int64_t>;
  static Key key(const TileIndex& t) { return {t.zoom, t.x, t.y}; }

  std::optional<MapTileImage> answer(const TileIndex& t) {
    auto it = ready_.find(key(t));
    if (it == ready_.end() && whole_level == t.zoom)
      it = ready_.emplace(key(t), next_serial_++).first;
    if (it == ready_.end()) return std::nullopt;
    if (fresh_serials) it->second = next_serial_++;
    auto& px = pixels_[it->second];
    if (!px) {
      px = std::make_unique<std::vector<std::uint8_t>>(16, 255);
      const auto s = static_cast<std::uint32_t>(it->second);
      std::memcpy(px->data(), &s, 4);
    }
    return MapTileImage{2, 2, px->data(), it->second};
  }

  std::map<Key, std::uint64_t> ready_;
  std::map<std::uint64_t, std::unique_ptr<std::vector<std::uint8_t>>> pixels_;
  std::uint64_t next_serial_ = 1;
};

// One map filling an 800 × 600 window at the display's corner; keeps its last response.
struct SmapHarness {
  HeadlessUi ui;
  MapMemory memory;
  std::array<double, 2> reference = kSmapParis;
  MapTiles* tiles = nullptr;
  MapResponse last;
  std::vector<MapResponse> responses;
  int overlay_calls = 0;
  std::optional<MapProjection> seen;
  std::function<void(ImDrawList&, const MapResponse&, const MapProjection&)> extra_overlay;

  std::function<void()> body() {
    return [this] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize(kSmapRect.GetSize());
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("smap", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
      last = slippy_map("map", tiles, memory, reference,
                        [this](ImDrawList& dl, const MapResponse& r, const MapProjection& p) {
                          ++overlay_calls;
                          seen = p;
                          if (extra_overlay) extra_overlay(dl, r, p);
                        });
      responses.push_back(last);
      ImGui::End();
      ImGui::PopStyleVar();
    };
  }
  void frame() { ui.frame(body()); }
  void move(ImVec2 p) {
    ui.mouse_move(p);
    frame();
  }
  MapProjection view() const {
    return MapProjection(last.rect, memory.center_or(reference), memory.zoom);
  }
  // Frames enough for the next click not to make a double click.
  void pause() { ui.frames(40, body()); }
};

// Textured quads of the last frame other than the font atlas's.
struct SmapQuad {
  ImTextureID texture;
  std::uint32_t serial;
  ImVec2 min, max, uv0, uv1;
};

std::vector<SmapQuad> smap_quads(const HeadlessUi& ui) {
  std::vector<SmapQuad> out;
  for (const auto& d : ui.draws()) {
    const RgbaImage* image = ui.textures().image(d.texture);
    if (!image) continue;
    for (std::size_t i = 0; i + 5 < d.vertices.size(); i += 6) {
      SmapQuad q{d.texture,    SmapFakeTiles::serial_of(*image),
                 {1e9f, 1e9f}, {-1e9f, -1e9f},
                 {1e9f, 1e9f}, {-1e9f, -1e9f}};
      for (std::size_t k = i; k < i + 6; ++k) {
        const ImDrawVert& v = d.vertices[k];
        q.min = ImMin(q.min, v.pos), q.max = ImMax(q.max, v.pos);
        q.uv0 = ImMin(q.uv0, v.uv), q.uv1 = ImMax(q.uv1, v.uv);
      }
      out.push_back(q);
    }
  }
  return out;
}

void smap_expect_near(ImVec2 a, ImVec2 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST(SlippyMap, ProjectionCentresAndUnprojectsBack) {
  const MapProjection p(ImRect(100, 50, 900, 650), kSmapParis, 15.3);
  smap_expect_near(p.project(kSmapParis), {500, 350}, 1e-3f);
  for (const ImVec2 s : {ImVec2(100, 50), ImVec2(899, 640), ImVec2(512.5f, 301.25f)}) {
    smap_expect_near(p.project(p.unproject(s)), s, 1e-3f);
  }
  for (const std::array<double, 2> ll : {std::array<double, 2>{2.30, 48.86}, {2.28, 48.85}}) {
    const auto back = p.unproject(p.project(ll));
    EXPECT_NEAR(back[0], ll[0], 1e-6);  // a float screen point is a few centimetres here
    EXPECT_NEAR(back[1], ll[1], 1e-6);
  }
  // A whole tile east at an integer zoom is 256 pixels to the right.
  const MapProjection z10(kSmapRect, kSmapParis, 10.0);
  const double tile_lon = 360.0 / 1024.0;
  EXPECT_NEAR(z10.project({kSmapParis[0] + tile_lon, kSmapParis[1]}).x - z10.project(kSmapParis).x,
              256.0, 1e-3);
}

TEST(SlippyMap, DragPansByTheDraggedPixelsAndIsNoClick) {
  SmapHarness h;
  h.move({400, 300});
  h.ui.mouse_down(0);
  h.frame();
  h.move({450, 330});
  EXPECT_TRUE(h.last.dragged);
  h.move({500, 280});
  h.ui.mouse_up(0);
  h.frame();
  ASSERT_TRUE(h.memory.center.has_value());
  // The point grabbed at the press is under the pointer where the button went up.
  smap_expect_near(h.view().project(kSmapParis), {500, 280}, 1e-2f);
  for (const MapResponse& r : h.responses) EXPECT_FALSE(r.clicked);
  EXPECT_DOUBLE_EQ(h.memory.zoom, 16.0);
}

TEST(SlippyMap, ClickWithoutDragIsReportedOnceWithItsPointer) {
  SmapHarness h;
  h.move({250, 150});
  h.ui.mouse_down(0);
  h.frame();
  h.move({252, 151});  // under the drag threshold
  h.ui.mouse_up(0);
  h.frame();
  int clicks = 0;
  for (const MapResponse& r : h.responses) clicks += r.clicked;
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(h.last.clicked);
  ASSERT_TRUE(h.last.pointer.has_value());
  smap_expect_near(*h.last.pointer, {252, 151}, 0.0f);
  EXPECT_FALSE(h.memory.center.has_value());  // the view still follows the reference
  h.frame();
  EXPECT_FALSE(h.last.clicked);
  // Off the map there is neither a pointer nor a click.
  h.ui.click({1000, 700}, h.body());
  EXPECT_FALSE(h.last.pointer.has_value());
  EXPECT_FALSE(h.last.hovered);
  EXPECT_FALSE(h.last.clicked);
}

TEST(SlippyMap, WheelZoomsAboutThePointerWithinTheRange) {
  SmapFakeTiles tiles;
  tiles.top = 17;
  SmapHarness h;
  h.tiles = &tiles;
  h.move({620, 150});
  const auto under = h.view().unproject({620, 150});
  h.ui.wheel(1.0f);
  h.frame();
  EXPECT_DOUBLE_EQ(h.memory.zoom, 16.5);
  smap_expect_near(h.view().project(under), {620, 150}, 1e-2f);
  h.ui.wheel(10.0f);  // beyond the source's deepest level
  h.frame();
  EXPECT_DOUBLE_EQ(h.memory.zoom, 17.0);
  smap_expect_near(h.view().project(under), {620, 150}, 1e-2f);
  h.ui.wheel(-100.0f);
  h.frame();
  EXPECT_DOUBLE_EQ(h.memory.zoom, kMapMinZoom);
  smap_expect_near(h.view().project(under), {620, 150}, 1e-2f);
  // Off the map the wheel is not the map's.
  h.move({1000, 700});
  h.ui.wheel(3.0f);
  h.frame();
  EXPECT_DOUBLE_EQ(h.memory.zoom, kMapMinZoom);
}

TEST(SlippyMap, DoubleClickZoomsInOneLevelAndPlacesNoSecondClick) {
  SmapHarness h;
  h.memory.zoom = 12.25;
  h.move({300, 200});
  const auto under = h.view().unproject({300, 200});
  h.ui.click({300, 200}, h.body());
  h.ui.click({300, 200}, h.body());
  EXPECT_DOUBLE_EQ(h.memory.zoom, 13.25);
  smap_expect_near(h.view().project(under), {300, 200}, 1e-2f);
  int clicks = 0;
  for (const MapResponse& r : h.responses) clicks += r.clicked;
  EXPECT_EQ(clicks, 1);
  // A click well after is a click again.
  h.pause();
  h.responses.clear();
  h.ui.click({300, 200}, h.body());
  EXPECT_TRUE(h.last.clicked);
  EXPECT_DOUBLE_EQ(h.memory.zoom, 13.25);
}

TEST(SlippyMap, ZoomOutsideTheRangeIsBroughtIntoIt) {
  SmapFakeTiles tiles;
  tiles.top = 15;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    bool with_tiles;
    double zoom;
    double shown;
  } cases[] = {{true, 18.0, 15.0},  {true, 1.0, kMapMinZoom},   {true, nan, kMapMinZoom},
               {false, 19.0, 19.0}, {false, 25.0, kMapMaxZoom}, {false, 7.5, 7.5}};
  for (const auto& c : cases) {
    SmapHarness h;
    h.tiles = c.with_tiles ? &tiles : nullptr;
    h.memory.zoom = c.zoom;
    h.frame();
    EXPECT_DOUBLE_EQ(h.memory.zoom, c.shown) << c.zoom;
    ASSERT_TRUE(h.seen.has_value());
    EXPECT_DOUBLE_EQ(h.seen->zoom(), c.shown);
  }
  // A centre that is no number shows the reference, left as it is.
  SmapHarness h;
  h.memory.center = std::array<double, 2>{nan, 10.0};
  h.frame();
  smap_expect_near(h.seen->project(kSmapParis), kSmapRect.GetCenter(), 1e-3f);
}

TEST(SlippyMap, ReadyTilesCoverTheMapAndAreUploadedOnce) {
  SmapFakeTiles tiles;
  tiles.whole_level = 16;
  SmapHarness h;
  h.tiles = &tiles;
  h.frame();
  const std::vector<SmapQuad> quads = smap_quads(h.ui);
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads.size(), tiles.asked.size());
  EXPECT_TRUE(tiles.asked_cached.empty());
  const TileIndex centre = tile_of(kSmapParis, 16);
  EXPECT_EQ(tiles.asked.front(), centre);  // nearest the centre asked first
  for (const SmapQuad& q : quads) {
    EXPECT_FLOAT_EQ(q.max.x - q.min.x, 256.0f);
    smap_expect_near(q.uv0, {0, 0}, 0.0f);
    smap_expect_near(q.uv1, {1, 1}, 0.0f);
  }
  const std::size_t live = h.ui.textures().live_count();
  tiles.asked.clear();
  h.ui.frames(3, h.body());
  EXPECT_EQ(h.ui.textures().live_count(), live);  // a still view uploads nothing more
  EXPECT_EQ(tiles.asked.size(), 3 * quads.size());
}

TEST(SlippyMap, AMissingTileShowsTheNearestCoarserOneInMemory) {
  SmapFakeTiles tiles;
  const TileIndex fine = tile_of(kSmapParis, 16);
  const TileIndex z13 = ancestor_of(fine, 3).index;
  const TileIndex z15 = ancestor_of(fine, 1).index;
  tiles.add(z13);
  SmapHarness h;
  h.tiles = &tiles;
  h.frame();
  // The finer tiles are asked for (and fetched); their ancestors only looked up.
  for (const TileIndex& t : tiles.asked) EXPECT_EQ(t.zoom, 16);
  for (const TileIndex& t : tiles.asked_cached) {
    EXPECT_LT(t.zoom, 16);
    EXPECT_GE(t.zoom, 10);
  }
  std::vector<SmapQuad> quads = smap_quads(h.ui);
  ASSERT_FALSE(quads.empty());
  const MapProjection view = h.view();
  bool centre_seen = false;
  for (const SmapQuad& q : quads) {
    EXPECT_EQ(q.serial, tiles.serial_of(z13));
    EXPECT_NEAR(q.uv1.x - q.uv0.x, 0.125f, 1e-6f);
    EXPECT_NEAR(q.uv1.y - q.uv0.y, 0.125f, 1e-6f);
    const ImVec2 mid((q.min.x + q.max.x) / 2, (q.min.y + q.max.y) / 2);
    const TileIndex under = tile_of(view.unproject(mid), 16);
    const TileStandIn s = ancestor_of(under, 3);
    EXPECT_EQ(s.index, z13);
    smap_expect_near(q.uv0, s.uv0, 1e-6f);
    centre_seen = centre_seen || under == fine;
  }
  EXPECT_TRUE(centre_seen);

  // A nearer ancestor wins; the tile itself wins once it is there.
  tiles.add(z15);
  h.frame();
  quads = smap_quads(h.ui);
  bool any_z15 = false;
  for (const SmapQuad& q : quads) {
    if (q.serial == tiles.serial_of(z15)) {
      any_z15 = true;
      EXPECT_NEAR(q.uv1.x - q.uv0.x, 0.5f, 1e-6f);
    }
  }
  EXPECT_TRUE(any_z15);
  tiles.add(fine);
  h.frame();
  bool own = false;
  for (const SmapQuad& q : smap_quads(h.ui)) {
    if (q.serial == tiles.serial_of(fine)) {
      own = true;
      smap_expect_near(q.uv0, {0, 0}, 0.0f);
      smap_expect_near(q.uv1, {1, 1}, 0.0f);
    }
  }
  EXPECT_TRUE(own);
}

TEST(SlippyMap, TexturesOfTilesNoLongerDrawnAreDestroyed) {
  SmapFakeTiles tiles;
  tiles.whole_level = 16;
  tiles.fresh_serials = true;
  SmapHarness h;
  h.tiles = &tiles;
  std::size_t most = 0;
  for (int i = 0; i < 40; ++i) {
    h.frame();
    most = std::max(most, h.ui.textures().live_count());
  }
  // Every frame brought a new image per tile: 40 frames of them outnumber the cache.
  EXPECT_GT(tiles.asked.size(), kMapTextureCapacity);
  EXPECT_LE(most, kMapTextureCapacity);
}

TEST(SlippyMap, WithoutTilesOnlyTheOverlayDrawsClippedToTheMap) {
  SmapHarness h;
  h.extra_overlay = [](ImDrawList& dl, const MapResponse&, const MapProjection&) {
    dl.AddRectFilled({-50, -50}, {2000, 2000}, IM_COL32(1, 2, 3, 255));
  };
  h.frame();
  EXPECT_EQ(h.overlay_calls, 1);
  EXPECT_TRUE(smap_quads(h.ui).empty());
  bool overlay_drawn = false;
  for (const auto& d : h.ui.draws()) {
    for (const ImDrawVert& v : d.vertices) {
      if (v.col != IM_COL32(1, 2, 3, 255)) continue;
      overlay_drawn = true;
      EXPECT_LE(d.clip.z, kSmapRect.Max.x);
      EXPECT_LE(d.clip.w, kSmapRect.Max.y);
      EXPECT_GE(d.clip.x, kSmapRect.Min.x);
    }
  }
  EXPECT_TRUE(overlay_drawn);
  EXPECT_EQ(testing::drawn_extent(h.ui, IM_COL32(34, 34, 34, 255), testing::Drawn::Glyphs).count,
            0u);
  // With tiles, their credit sits in the bottom right corner.
  SmapFakeTiles tiles;
  h.tiles = &tiles;
  h.frame();
  const auto credit =
      testing::drawn_extent(h.ui, IM_COL32(34, 34, 34, 255), testing::Drawn::Glyphs);
  ASSERT_GT(credit.count, 0u);
  EXPECT_GT(credit.bounds.Min.x, kSmapRect.Max.x - 300);
  EXPECT_LE(credit.bounds.Max.x, kSmapRect.Max.x);
  EXPECT_GT(credit.bounds.Min.y, kSmapRect.Max.y - 30);
  EXPECT_LE(credit.bounds.Max.y, kSmapRect.Max.y);
}

}  // namespace
}  // namespace vexo::fw
