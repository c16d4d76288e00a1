// The map's title row in headless frames: its toggles, the background button's title and
// menu, and the tile providers the backgrounds make once per map.

#include "map_window/map_title_row.h"

#include <gtest/gtest.h>

#include "map_view_testing.h"
#include "map_window/map_tiles.h"
#include "maps3d/tile_provider.h"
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
    EXPECT_EQ(h.state.map_corners, shown);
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
    const auto at =
        testing::xy_probe_item(ui, body, settings_level(0), {static_cast<int>(background), text});
    if (!at) return false;
    ui.click(*at, body);
    ui.frame(body);
    return true;
  }
};

TEST(MapTitleRow, TheBackgroundMenuSwitchesProvidersAndReusesEachOne) {
  MapTitleRowTilesHost h;
  h.state.map_background = MapBackground::Plan;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.state.tiles_plan);
  EXPECT_EQ(h.state.tiles_plan->source().base_url, "https://127.0.0.1:9");
  EXPECT_EQ(h.state.tiles_plan->source().kind, TileSourceKind::OpenStreetMap);
  const TileProvider* plan = h.state.tiles_plan.get();

  ASSERT_TRUE(h.choose(MapBackground::Satellite, "Satellite"));
  EXPECT_EQ(h.state.map_background, MapBackground::Satellite);
  EXPECT_TRUE(GImGui->OpenPopupStack.empty());  // a choice closes the menu
  ASSERT_TRUE(h.state.tiles_satellite);
  EXPECT_EQ(h.state.tiles_satellite->source().base_url, "https://127.0.0.1:9/sat");
  EXPECT_EQ(h.state.tiles_satellite->source().kind, TileSourceKind::EsriWorldImagery);
  EXPECT_EQ(h.state.tiles_plan.get(), plan);

  ASSERT_TRUE(h.choose(MapBackground::Plan, "Plan"));
  EXPECT_EQ(h.state.map_background, MapBackground::Plan);
  EXPECT_EQ(h.state.tiles_plan.get(), plan);

  ASSERT_TRUE(h.choose(MapBackground::Aucun, "Aucun fond"));
  EXPECT_EQ(h.state.map_background, MapBackground::Aucun);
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
