// The map view in headless frames: the fit and the refit of a resized view, the placement of
// a gate or a split line by two clicks with its hints, Escape, and the label of a map
// without a track.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "map_model/map_overlay_model.h"
#include "map_view_testing.h"

namespace vexo {
namespace {

using testing::MapViewTestHost;

const ImVec2 kMapViewFirstClick{200, 300};
const ImVec2 kMapViewSecondClick{420, 320};

// Glyphs of a colour in the rows between the title row and the map (the hints and the
// no-track label), so that nothing the overlay paints in the same colour is counted.
std::size_t map_view_glyphs_of(MapViewTestHost& h, fw::Color colour) {
  return fw::testing::drawn_extent(h.ui, fw::to_im_u32(colour), fw::testing::Drawn::Glyphs,
                                   ImRect{{0, 0}, {640, 62}})
      .count;
}

TEST(MapView, FitsTheTrackOnceAndAutoZoomFitsAgain) {
  MapViewTestHost h;
  testing::map_view_test_fill_track(h.state, h.ds);
  h.ui.frame(h.body);
  EXPECT_TRUE(h.state.fitted);
  ASSERT_TRUE(h.state.memory.center);
  const LonLat middle{(h.state.bbox[2] + h.state.bbox[3]) / 2,
                      (h.state.bbox[0] + h.state.bbox[1]) / 2};
  EXPECT_DOUBLE_EQ((*h.state.memory.center)[0], middle[0]);
  EXPECT_DOUBLE_EQ((*h.state.memory.center)[1], middle[1]);

  // Moved away, the view stays; Auto-zoom brings the whole track back.
  h.state.memory.center_at({0.0, 0.0});
  h.ui.frames(2, h.body);
  EXPECT_EQ((*h.state.memory.center)[0], 0.0);
  ASSERT_TRUE(h.click_title("Auto-zoom"));
  EXPECT_TRUE(h.state.fitted);
  EXPECT_DOUBLE_EQ((*h.state.memory.center)[0], middle[0]);
}

TEST(MapView, AResizedViewFitsTheTrackAgainUntilTheUserMovesIt) {
  MapViewTestHost h;
  testing::map_view_test_fill_track(h.state, h.ds);
  h.ui.frames(2, h.body);
  const double wide = h.state.memory.zoom;
  // Half as wide and half as high: at least a zoom level out (the title row takes its share
  // of the height).
  h.window->size = ImVec2{320, 240};
  h.ui.frames(2, h.body);
  EXPECT_LT(h.state.memory.zoom, wide - 0.9);
  const double narrow = h.state.memory.zoom;
  // Zoomed by the user, the view keeps its zoom whatever the size.
  h.ui.mouse_move({160, 160});
  h.ui.wheel(1.0f);
  h.ui.frames(2, h.body);
  const double chosen = h.state.memory.zoom;
  ASSERT_GT(chosen, narrow + 0.1);
  h.window->size = ImVec2{640, 480};
  h.ui.frames(2, h.body);
  EXPECT_DOUBLE_EQ(h.state.memory.zoom, chosen);
  // Auto-zoom fits again, and the view follows the size from then on.
  ASSERT_TRUE(h.click_title("Auto-zoom"));
  EXPECT_NEAR(h.state.memory.zoom, wide, 0.05);
  h.window->size = ImVec2{320, 240};
  h.ui.frames(2, h.body);
  EXPECT_NEAR(h.state.memory.zoom, narrow, 0.05);
}

TEST(MapView, AZoomDrawsItsNewLevelOnceTheJobMakingItWakesTheFrame) {
  MapViewTestHost h;
  testing::map_view_test_fill_track(h.state, h.ds);
  h.ui.frames(2, h.body);
  ASSERT_TRUE(h.state.overlay_cache);
  const MapOverlayCache& cache = *h.state.overlay_cache;
  EXPECT_EQ(cache.decimations, 1u);
  h.ui.fw().waker->take();
  // A wheel notch: the frame scales the level it has while a job makes the new one.
  h.ui.mouse_move({320, 240});
  h.ui.wheel(1.0f);
  h.ui.frame(h.body);
  ASSERT_TRUE(cache.level_job.has_value());
  EXPECT_EQ(cache.frame_decimations, 1u);
  // The landing wakes the UI, and the frame it asks for draws the new level.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!h.ui.fw().waker->take()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the frame was never woken";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  h.ui.frame(h.body);
  EXPECT_FALSE(cache.level_job.has_value());
  EXPECT_EQ(cache.decimations, 2u);
  EXPECT_EQ(cache.frame_decimations, 1u);
  EXPECT_EQ(cache.grid_px, map_grid_world_px(cache.placed_px));
}

TEST(MapView, AnEmptyTrackCountsAsFittedAndShowsTheNoTrackLabel) {
  MapViewTestHost h;
  h.state.track_points.clear();
  h.state.fitted = false;
  h.ui.frame(h.body);
  EXPECT_TRUE(h.state.fitted);
  EXPECT_FALSE(h.state.memory.center);
  EXPECT_GT(map_view_glyphs_of(h, fw::current_palette().cursor), 0u);

  testing::map_view_test_fill_track(h.state, h.ds);
  h.ui.frame(h.body);
  EXPECT_EQ(map_view_glyphs_of(h, fw::current_palette().cursor), 0u);
}

TEST(MapView, FollowingTheCarCentresOnTheFirstMarker) {
  MapViewTestHost h;
  testing::map_view_test_fill_track(h.state, h.ds);
  h.state.follow_car = true;
  h.state.car_markers.push_back(MapCarMarker{std::nullopt, 45.95, 6.15, {}});
  h.ui.frame(h.body);
  ASSERT_TRUE(h.state.memory.center);
  EXPECT_EQ(*h.state.memory.center, (LonLat{6.15, 45.95}));
}

// Gate and split lines are placed alike; only their records, flags and hint colours differ.
struct MapViewPlacementCase {
  const char* name;
  bool gate;
  fw::Color hint;
};

std::vector<MapViewPlacementCase> map_view_placement_cases() {
  return {{"gate", true, fw::current_palette().cursor}, {"split", false, fw::opaque(42, 192, 208)}};
}

void map_view_arm(GpsMapState& s, bool gate) {
  (gate ? s.placing_gate : s.placing_split) = true;
}
bool map_view_placing(const GpsMapState& s, bool gate) {
  return gate ? s.placing_gate : s.placing_split;
}
const std::optional<LatLon>& map_view_pending(const GpsMapState& s, bool gate) {
  return gate ? s.pending_gate_point : s.pending_split_point;
}

// A map with its track drawn once, then the placement armed as the laps windows arm it.
void map_view_start_placement(MapViewTestHost& h, bool gate) {
  testing::map_view_test_fill_track(h.state, h.ds);
  h.ui.frame(h.body);
  map_view_arm(h.state, gate);
}

TEST(MapView, TwoClicksPlaceTheLineAndEndThePlacement) {
  for (const MapViewPlacementCase& c : map_view_placement_cases()) {
    SCOPED_TRACE(c.name);
    MapViewTestHost h;
    map_view_start_placement(h, c.gate);
    h.ui.frame(h.body);
    EXPECT_GT(map_view_glyphs_of(h, c.hint), 0u);  // "…cliquez le PREMIER point…"

    h.ui.click(kMapViewFirstClick, h.body);
    h.ui.frame(h.body);
    ASSERT_TRUE(map_view_pending(h.state, c.gate));
    EXPECT_TRUE(map_view_placing(h.state, c.gate));
    const LatLon first = *map_view_pending(h.state, c.gate);

    h.ui.frames(30, h.body);  // not a double click
    h.ui.click(kMapViewSecondClick, h.body);
    h.ui.frame(h.body);
    EXPECT_FALSE(map_view_placing(h.state, c.gate));
    EXPECT_FALSE(map_view_pending(h.state, c.gate));
    LatLon a{}, b{};
    if (c.gate) {
      ASSERT_TRUE(h.state.placed_gate);
      a = h.state.placed_gate->a;
      b = h.state.placed_gate->b;
      EXPECT_FALSE(h.state.placed_split);
    } else {
      ASSERT_TRUE(h.state.placed_split);
      a = h.state.placed_split->a;
      b = h.state.placed_split->b;
      EXPECT_FALSE(h.state.placed_gate);
    }
    EXPECT_EQ(a, first);
    // The second click lies right of and below the first: east and south of it.
    EXPECT_GT(b[1], a[1]);
    EXPECT_LT(b[0], a[0]);
    EXPECT_EQ(map_view_glyphs_of(h, c.hint), 0u);  // the hint is gone
  }
}

TEST(MapView, EscapeCancelsAPlacementAndTheNextClickPlacesNothing) {
  for (const MapViewPlacementCase& c : map_view_placement_cases()) {
    SCOPED_TRACE(c.name);
    MapViewTestHost h;
    map_view_start_placement(h, c.gate);
    h.ui.click(kMapViewFirstClick, h.body);
    h.ui.frame(h.body);
    ASSERT_TRUE(map_view_pending(h.state, c.gate));

    h.ui.press(fw::Key::Escape);
    h.ui.frame(h.body);
    EXPECT_FALSE(map_view_placing(h.state, c.gate));
    EXPECT_FALSE(map_view_pending(h.state, c.gate));
    EXPECT_TRUE(h.ui.fw().keyboard.consumed(fw::Key::Escape));

    h.ui.frames(30, h.body);
    h.ui.click(kMapViewSecondClick, h.body);
    h.ui.frame(h.body);
    EXPECT_FALSE(map_view_pending(h.state, c.gate));
    EXPECT_FALSE(h.state.placed_gate);
    EXPECT_FALSE(h.state.placed_split);
  }
}

TEST(MapView, EscapeWithoutAPlacementIsLeftToOthers) {
  MapViewTestHost h;
  h.ui.press(fw::Key::Escape);
  h.ui.frame(h.body);
  EXPECT_FALSE(h.ui.fw().keyboard.consumed(fw::Key::Escape));
}

}  // namespace
}  // namespace vexo
