// The map overlay painted in headless frames: compared tracks and cars standing in for the
// session's own, labels that would overlap, the lap highlight under the coloured track, the
// placement click and mark, and the track's cache kept while only the cursor moves.
#include "map_view/map_overlay_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"

namespace vexo {
namespace {

using fw::testing::Drawn;
using fw::testing::HeadlessUi;

constexpr LonLat ovd_center{2.35, 48.85};
const ImRect ovd_rect{0, 0, 800, 600};
constexpr ImU32 ovd_uniform = IM_COL32(0, 120, 255, 255);
constexpr ImU32 ovd_car = IM_COL32(230, 50, 50, 255);
constexpr ImU32 ovd_lap = IM_COL32(255, 159, 26, 255);

// One overlay paint inside a full-display window, with the given response.
void ovd_paint(HeadlessUi& ui, MapOverlay& overlay, fw::MapResponse response = {}) {
  response.rect = ovd_rect;
  const fw::MapProjection projection(ovd_rect, ovd_center, 16.0);
  ui.frame([&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({800, 600});
    ImGui::Begin("ovd_map", nullptr, ImGuiWindowFlags_NoDecoration);
    map_plugin_draw(overlay, *ImGui::GetWindowDrawList(), response, projection,
                    fw::current_palette());
    ImGui::End();
  });
}

// A loop of about 90 px radius around the view's centre.
std::vector<LonLat> ovd_loop(double radius_deg, std::size_t n) {
  std::vector<LonLat> pts;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    pts.push_back(
        {ovd_center[0] + radius_deg * std::cos(a), ovd_center[1] + radius_deg * std::sin(a)});
  }
  return pts;
}

TEST(MapOverlayDraw, ComparedTracksAndCarsReplaceTheSessionsOwn) {
  HeadlessUi ui;
  const std::vector<LonLat> track = ovd_loop(0.002, 400);
  std::vector<MapCompareTrack> compared;
  std::vector<MapCarMarker> markers;
  MapOverlayCache cache;
  MapOverlay overlay;
  overlay.track_points = &track;
  overlay.compare_tracks = &compared;
  overlay.car_markers = &markers;
  overlay.car_known = true;
  overlay.car_pos = ovd_center;
  overlay.track_version = 4;
  overlay.cache = &cache;

  ovd_paint(ui, overlay);
  EXPECT_GT(ui.count_vertices(ovd_uniform), 0u);
  EXPECT_GT(ui.count_vertices(ovd_car), 0u);  // a dot without a heading
  // The cursor moving draws from the same decimated points.
  overlay.car_pos = {ovd_center[0] + 0.001, ovd_center[1]};
  ovd_paint(ui, overlay);
  EXPECT_EQ(cache.decimations, 1u);
  EXPECT_EQ(cache.placements, 1u);

  const MapColor green{20, 200, 20, 255};
  const MapColor violet{120, 20, 200, 255};
  compared.push_back({ovd_loop(0.001, 50), green});
  markers.push_back({0.5, ovd_center[1], ovd_center[0], violet});
  ovd_paint(ui, overlay);
  EXPECT_EQ(ui.count_vertices(ovd_uniform), 0u);
  EXPECT_EQ(ui.count_vertices(ovd_car), 0u);
  EXPECT_GT(ui.count_vertices(IM_COL32(20, 200, 20, 255)), 0u);
  // The marker has a heading: the silhouette, 12 px from nose to tail.
  const fw::testing::DrawnExtent car =
      fw::testing::drawn_extent(ui, IM_COL32(120, 20, 200, 255), Drawn::Shapes);
  EXPECT_GT(car.count, 0u);
  EXPECT_NEAR(car.bounds.GetCenter().x, 400.0f, 3.0f);
  EXPECT_NEAR(car.bounds.GetCenter().y, 300.0f, 3.0f);
}

TEST(MapOverlayDraw, OverlappingCornerLabelsKeepTheFirst) {
  HeadlessUi ui;
  const MapColor first_color{200, 30, 30, 255};
  const MapColor second_color{30, 30, 200, 255};
  const auto corner = [](const char* label, double dlon, MapColor color) {
    const double lat = ovd_center[1];
    const double lon = ovd_center[0] + dlon;
    return MapCorner{label,
                     {{lat, lon - 0.0005}, {lat, lon + 0.0005}},
                     {{101.0, color}},
                     {lat - 0.0002, lon},
                     color};
  };
  std::vector<MapCorner> corners{corner("T1", 0.0, first_color),
                                 corner("T2", 0.0001, second_color)};  // ~5 px apart
  MapOverlay overlay;
  overlay.corners = &corners;
  ovd_paint(ui, overlay);
  const ImU32 first = IM_COL32(200, 30, 30, 255);
  const ImU32 second = IM_COL32(30, 30, 200, 255);
  EXPECT_GT(fw::testing::drawn_extent(ui, first, Drawn::Glyphs).count, 0u);
  EXPECT_EQ(fw::testing::drawn_extent(ui, second, Drawn::Glyphs).count, 0u);
  EXPECT_EQ(fw::testing::drawn_extent(ui, second, Drawn::Shapes).count, 0u);  // nor its dot
  // Both bands are drawn regardless, in the corner colour faded to 0.55.
  EXPECT_GT(ui.count_vertices(fw::to_im_u32(fw::scaled({30, 30, 200, 255}, 0.55f))), 0u);

  corners[1] = corner("T2", 0.004, second_color);  // ~190 px away
  ovd_paint(ui, overlay);
  EXPECT_GT(fw::testing::drawn_extent(ui, second, Drawn::Glyphs).count, 0u);
  // The label stands away from the band: the anchor is south of the path, so below it.
  const fw::testing::DrawnExtent text = fw::testing::drawn_extent(ui, first, Drawn::Glyphs);
  EXPECT_GT(text.bounds.GetCenter().y, 300.0f + 20.0f);
}

TEST(MapOverlayDraw, HighlightUnderTheColouredTrackAndLegend) {
  HeadlessUi ui;
  const std::vector<LonLat> track = ovd_loop(0.002, 400);
  std::vector<double> values(track.size());
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 100);
  MapOverlay overlay;
  overlay.track_points = &track;
  overlay.track_values = &values;
  overlay.color_lo = 0.0;
  overlay.color_hi = 99.0;
  overlay.highlight = true;
  overlay.highlight_i0 = 100;
  overlay.highlight_i1 = 200;
  overlay.legend = std::pair(std::string("speed"), std::optional<std::string>(" km/h "));
  ovd_paint(ui, overlay);

  const ImU32 low = fw::to_im_u32({36, 98, 224, 255});  // level 0
  const fw::testing::DrawnExtent lap = fw::testing::drawn_extent(ui, ovd_lap, Drawn::Shapes);
  const fw::testing::DrawnExtent ramp =
      fw::testing::drawn_extent(ui, low, Drawn::Shapes, {{0, 0}, {800, 500}});
  ASSERT_GT(lap.count, 0u);
  ASSERT_GT(ramp.count, 0u);
  EXPECT_LT(lap.last, ramp.first);  // the coloured track lies over the highlight
  EXPECT_EQ(ui.count_vertices(ovd_uniform), 0u);
  // The legend's box holds its bar (both ramp ends) and its texts in the legend colour.
  const ImRect legend{{8, 552}, {174, 592}};
  EXPECT_GT(ui.count_vertices(low, legend), 0u);
  EXPECT_GT(ui.count_vertices(IM_COL32(232, 51, 37, 255), legend), 0u);
  EXPECT_GT(
      fw::testing::drawn_extent(ui, IM_COL32(240, 242, 245, 255), Drawn::Glyphs, legend).count, 0u);
}

TEST(MapOverlayDraw, PlacementMarksAndReportsTheClick) {
  HeadlessUi ui;
  std::optional<LatLon> click;
  MapOverlay overlay;
  overlay.click = &click;
  overlay.pending_point = LatLon{ovd_center[1], ovd_center[0]};
  fw::MapResponse response;
  response.hovered = true;
  response.clicked = true;
  response.pointer = ImVec2(500, 300);

  // Not placing: the click is the map's, nothing is reported or marked.
  ovd_paint(ui, overlay, response);
  EXPECT_FALSE(click);
  const ImU32 mark = fw::to_im_u32(fw::current_palette().cursor);
  EXPECT_EQ(ui.count_vertices(mark), 0u);

  overlay.placing = true;
  ovd_paint(ui, overlay, response);
  ASSERT_TRUE(click);
  const fw::MapProjection projection(ovd_rect, ovd_center, 16.0);
  const std::array<double, 2> want = projection.unproject(ImVec2(500, 300));
  EXPECT_DOUBLE_EQ((*click)[0], want[1]);  // [lat, lon]
  EXPECT_DOUBLE_EQ((*click)[1], want[0]);
  EXPECT_GT((*click)[1], ovd_center[0]);
  // The pending point's mark and the line to the pointer.
  const fw::testing::DrawnExtent drawn = fw::testing::drawn_extent(ui, mark, Drawn::Shapes);
  EXPECT_NEAR(drawn.bounds.Min.x, 395.0f, 1.5f);
  EXPECT_NEAR(drawn.bounds.Max.x, 500.0f, 1.5f);
}

}  // namespace
}  // namespace vexo
