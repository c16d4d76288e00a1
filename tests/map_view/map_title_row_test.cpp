// The map's title row in headless frames: its toggles, a narrow row kept to one row, the
// background button's title and menu, and the tile providers the backgrounds make once per
// map.

#include "map_view/map_title_row.h"

#include <gtest/gtest.h>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "map_model/tile_provider.h"
#include "map_view/map_tiles.h"
#include "map_view_testing.h"
#include "testing/scoped_env_var.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using testing::MapViewTestHost;

TEST(MapTitleRow, CentrageAndViragesFlipTheirFlagsAndViragesAsksForNewCorners) {
  MapViewTestHost h;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_title("###map_follow"));
  EXPECT_TRUE(h.state.follow_car);
  ASSERT_TRUE(h.click_title("###map_follow"));
  EXPECT_FALSE(h.state.follow_car);

  for (const bool shown : {true, false, true}) {
    h.state.corners_key = "computed";
    ASSERT_TRUE(h.click_title("###map_corners"));
    EXPECT_EQ(h.state.settings.map_corners, shown);
    EXPECT_TRUE(h.state.corners_key.empty());
  }
}

TEST(MapTitleRow, CloseAndMaximiseOnlyRaiseTheirRequests) {
  MapViewTestHost h;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.click_title("map_maximize"));
  EXPECT_TRUE(h.state.maximize_request);  // nothing applies it outside the floating window
  EXPECT_TRUE(h.state.open);
  ASSERT_TRUE(h.click_title("map_close"));
  EXPECT_FALSE(h.state.open);
}

TEST(MapTitleRow, ANarrowMapKeepsEveryControlOnOneRowAndCutsItsTitle) {
  // Narrower than three panes side by side in the program's default window.
  constexpr float kWidth = 260;
  MapViewTestHost h;
  h.window->size = ImVec2{kWidth, 300};
  h.ui.frame(h.body);
  const std::vector<std::string_view> controls{
      "map_close",      "map_maximize",      "Auto-zoom",   "###map_follow",
      "###map_corners", "###map_background", "map_settings"};
  std::vector<ImGuiID> ids;
  ImGuiWindow* host = h.host();
  ASSERT_NE(host, nullptr);
  for (std::string_view c : controls)
    ids.push_back(testing::window_item_id(host, {"gps_map_view", "map_title_row", c}));
  // Where the pointer hovers each control, over the top of the window.
  std::vector<ImRect> found(ids.size(), ImRect{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX});
  for (float y = 2; y < 120; y += 5) {
    for (float x = 1; x < kWidth; x += 5) {
      h.ui.mouse_move({x, y});
      h.ui.frame(h.body);
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (GImGui->HoveredId == ids[i]) found[i].Add(ImVec2{x, y});
      }
    }
  }
  h.ui.mouse_move({kWidth / 2, 290});
  h.ui.frame(h.body);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ASSERT_LE(found[i].Min.x, found[i].Max.x) << controls[i];
    EXPECT_GE(found[i].Min.x, 0.0f) << controls[i];
    EXPECT_LE(found[i].Max.x, kWidth) << controls[i];
    // One row: each control is hovered over the same heights as the close button.
    EXPECT_NEAR(found[i].Min.y, found[0].Min.y, 5.0f) << controls[i];
    EXPECT_NEAR(found[i].Max.y, found[0].Max.y, 5.0f) << controls[i];
  }
  // The title, cut, stops short of the leftmost control (the buttons' texts may share its
  // colour, so only what lies left of that control counts).
  const ImRect& leftmost = found.back();
  const ImU32 title_colour = fw::to_im_u32(fw::current_palette().title_text);
  const auto title = fw::testing::drawn_extent(h.ui, title_colour, fw::testing::Drawn::Glyphs,
                                               {{0, 0}, {leftmost.Max.x, 40}});
  ASSERT_GT(title.count, 0u);
  EXPECT_LT(title.bounds.Max.x, leftmost.Min.x);
}

TEST(MapTitleRow, TheBackgroundButtonIsTitledWithTheCurrentBackground) {
  struct Case {
    MapBackground background;
    const char* fr;
    const char* en;
  };
  ScopedLang lang(Lang::Fr);
  for (const Case c : {Case{MapBackground::Plan, "Plan", "Map"},
                       Case{MapBackground::Satellite, "Satellite", "Satellite"},
                       Case{MapBackground::Aucun, "Aucun fond", "No background"}}) {
    lang.set(Lang::Fr);
    EXPECT_STREQ(map_background_title(c.background), c.fr);
    lang.set(Lang::En);
    EXPECT_STREQ(map_background_title(c.background), c.en);
  }
}

// A map whose tile servers are a closed port of this machine, and a home of its own for the
// disk cache: switching backgrounds makes real providers without reaching any network.
struct MapTitleRowTilesHost : MapViewTestHost {
  TempDir home{"map_title_row_home"};
  testing::ScopedEnvVar home_var{"HOME", home.path().c_str()};
  testing::ScopedEnvVar profile_var{"USERPROFILE", nullptr};
  MapTitleRowTilesHost() {
    state.tile_server_plan = "https://127.0.0.1:9";
    state.tile_server_satellite = "https://127.0.0.1:9/sat";
  }
  // Opens the background menu and clicks an entry by its value and shown text.
  bool choose(MapBackground background, std::string_view text) {
    if (!click_title("###map_background") || !settings_level(0)) return false;
    return click(0, {static_cast<int>(background), text});
  }
};

TEST(MapTitleRow, TheBackgroundMenuSwitchesProvidersAndReusesEachOne) {
  MapTitleRowTilesHost h;
  h.state.settings.map_background = MapBackground::Plan;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.state.tiles_plan);
  EXPECT_EQ(h.state.tiles_plan->source().base_url, "https://127.0.0.1:9");
  EXPECT_EQ(h.state.tiles_plan->source().kind, TileSourceKind::OpenStreetMap);
  const TileProvider* plan = h.state.tiles_plan.get();

  ASSERT_TRUE(h.choose(MapBackground::Satellite, "Satellite"));
  EXPECT_EQ(h.state.settings.map_background, MapBackground::Satellite);
  EXPECT_TRUE(GImGui->OpenPopupStack.empty());  // a choice closes the menu
  ASSERT_TRUE(h.state.tiles_satellite);
  EXPECT_EQ(h.state.tiles_satellite->source().base_url, "https://127.0.0.1:9/sat");
  EXPECT_EQ(h.state.tiles_satellite->source().kind, TileSourceKind::EsriWorldImagery);
  EXPECT_EQ(h.state.tiles_plan.get(), plan);

  ASSERT_TRUE(h.choose(MapBackground::Plan, "Plan"));
  EXPECT_EQ(h.state.settings.map_background, MapBackground::Plan);
  EXPECT_EQ(h.state.tiles_plan.get(), plan);

  ASSERT_TRUE(h.choose(MapBackground::Aucun, "Aucun fond"));
  EXPECT_EQ(h.state.settings.map_background, MapBackground::Aucun);
  const std::string shown = testing::map_view_test_logged(h.ui, h.body);
  EXPECT_NE(shown.find("Aucun fond"), std::string::npos);
}

TEST(MapTitleRow, TheServiceAddressIsKeptWhenTheSettingIsEmpty) {
  EXPECT_EQ(map_tile_source(TileSourceKind::OpenStreetMap, "").base_url,
            tile_source(TileSourceKind::OpenStreetMap).base_url);
  EXPECT_EQ(map_tile_source(TileSourceKind::EsriWorldImagery, "https://tiles.example").base_url,
            "https://tiles.example");
}

}  // namespace
}  // namespace vexo
