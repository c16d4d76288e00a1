// The map's settings menu in headless frames: what a fresh map shows, the position channels
// picked automatically or by hand, the car rows, the corner fields and the colour rows.

#include <gtest/gtest.h>

#include <cmath>

#include "map_view_testing.h"
#include "testing/headless_typing.h"

namespace vexo {
namespace {

using testing::MapViewTestHost;

// Drives the map's settings menu through simulated pointer moves, clicks and typing, then checks
// the settings and map state it leaves behind. Each test starts from a host already filled with a
// track and draws one frame before opening the menu, where level 0 is the menu itself and level 1
// an open submenu. A raised track_version shows that the track was rebuilt, and an emptied
// corners_key that the corners must be computed again. Tests read the menu either as logged text
// or through the values it stores.
struct MapSettingsHost : MapViewTestHost {
  MapSettingsHost() { testing::map_view_test_fill_track(state, ds); }
  // The texts of the open menu in the next frame, the pointer off the entries.
  std::string shown() {
    ui.mouse_move({630, 470});
    return testing::map_view_test_logged(ui, body);
  }
  // Types into a number field of the settings menu, then commits it with Enter.
  bool type_into(std::string_view field, std::string_view text) {
    // A field that can't be found gives false, so the calling test stops there instead of typing
    // elsewhere.
    const auto at = menu_field(0, field);
    if (!at) return false;
    testing::type_into_field(ui, body, *at, 2, text);
    return true;
  }
};

bool map_settings_has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(MapSettingsMenu, AFreshMapShowsItsDefaults) {
  MapSettingsHost h;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.open_settings());
  const std::string text = h.shown();
  EXPECT_TRUE(map_settings_has(text, "Latitude : gps_lat"));
  EXPECT_TRUE(map_settings_has(text, "Longitude : gps_lng"));
  EXPECT_TRUE(map_settings_has(text, "[x] Silhouette (sinon point)"));
  EXPECT_TRUE(map_settings_has(text, "Dérive : (aucun)"));
  EXPECT_TRUE(map_settings_has(text, "[ ] Inverser la dérive"));
  EXPECT_TRUE(map_settings_has(text, "150 m"));
  EXPECT_TRUE(map_settings_has(text, "25°"));
  EXPECT_TRUE(map_settings_has(text, "25 m"));
  EXPECT_TRUE(map_settings_has(text, "(uniforme)"));
  // With uniform colouring there is no scale to set, so its rows are absent. The leading line
  // break in the second search matches "min" only at the start of a row.
  EXPECT_FALSE(map_settings_has(text, "Échelle auto"));
  EXPECT_FALSE(map_settings_has(text, "\nmin "));

  // The automatic entry is drawn selected (its frame's corners lie above and below it).
  const auto entry = h.menu_entry(0, "###map_auto_positions");
  ASSERT_TRUE(entry);
  // Moving the pointer away matters because ImGui paints a hovered entry in another colour than a
  // selected one.
  h.ui.mouse_move({630, 470});
  h.ui.frame(h.body);
  // A strip 24 px high across the full menu width, so that the selection colour of another row
  // isn't counted.
  const ImRect row({h.settings_level(0)->Rect().Min.x, entry->y - 12},
                   {h.settings_level(0)->Rect().Max.x, entry->y + 12});
  EXPECT_GT(h.ui.count_vertices(ImGui::GetColorU32(ImGuiCol_Header), row), 0u);
}

// A submenu opens beside the menu, not over its right edge.
TEST(MapSettingsMenu, SubmenusOpenBesideTheMenu) {
  MapSettingsHost h;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.open_settings());
  ASSERT_TRUE(h.enter(0, "###map_lat_menu"));
  const ImRect parent = h.settings_level(0)->Rect();
  // Half a pixel of overlap is allowed for rounding; the next check also limits the gap to 2 px.
  EXPECT_GE(h.settings_level(1)->Pos.x, parent.Max.x - 0.5f);
  EXPECT_NEAR(h.settings_level(1)->Pos.x, parent.Max.x, 2.0f);
}

TEST(MapSettingsMenu, PickingALatitudeByHandStopsTheAutomaticChoiceAndRefits) {
  MapSettingsHost h;
  h.ui.frame(h.body);
  // A centre far from the track makes the refit visible: without one, the view would still be at
  // 0, 0 at the end.
  h.state.memory.center_at({0.0, 0.0});
  const std::uint64_t version = h.state.track_version;
  ASSERT_TRUE(h.open_settings());
  ASSERT_TRUE(h.enter(0, "###map_lat_menu"));
  ASSERT_TRUE(h.pick_channel(3));  // north_lat
  EXPECT_EQ(h.state.settings.map_lat, "north_lat");
  // Only the latitude changes; the longitude keeps its earlier channel although the pair now
  // counts as picked by hand.
  EXPECT_EQ(h.state.settings.map_lng, "gps_lng");
  EXPECT_TRUE(h.state.settings.map_gps_manual);
  EXPECT_GT(h.state.track_version, version);
  h.ui.frame(h.body);
  EXPECT_TRUE(h.state.fitted);
  ASSERT_TRUE(h.state.memory.center);
  // The centre is stored as longitude then latitude, so index 1 is the latitude.
  EXPECT_NEAR((*h.state.memory.center)[1], 45.91, 1e-6);  // the new track's middle

  // The automatic entry puts the best pair back, without a hand pick.
  ASSERT_TRUE(h.open_settings());
  ASSERT_TRUE(h.click_entry(0, "###map_auto_positions"));
  EXPECT_EQ(h.state.settings.map_lat, "gps_lat");
  EXPECT_FALSE(h.state.settings.map_gps_manual);
}

TEST(MapSettingsMenu, AColourChoiceRebuildsTheTrackWhereTheViewStands) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::optional<std::size_t> picked;  // none: the uniform entry
  };
  for (const Case& c : {Case{"uniform", "speed", std::nullopt}, Case{"channel", std::nullopt, 2}}) {
    SCOPED_TRACE(c.name);
    MapSettingsHost h;
    h.state.settings.map_color = c.before;
    h.ui.frame(h.body);
    // The view is moved off the fitted position first, so a refit after the colour change would be
    // noticed. Unlike a new position channel, a new colour must leave the centre exactly here.
    h.state.memory.center_at({6.0, 45.0});
    const std::uint64_t version = h.state.track_version;
    ASSERT_TRUE(h.open_settings());
    ASSERT_TRUE(h.enter(0, "###map_colour_menu"));
    if (c.picked) {
      ASSERT_TRUE(h.pick_channel(*c.picked));
      EXPECT_EQ(h.state.settings.map_color, h.ds.channels[*c.picked].name);
    } else {
      ASSERT_TRUE(h.click_entry(1, "###map_uniform"));
      EXPECT_FALSE(h.state.settings.map_color);
      EXPECT_TRUE(map_color_auto(h.state.settings));  // kept as it was
    }
    EXPECT_GT(h.state.track_version, version);
    EXPECT_TRUE(h.state.fitted);
    EXPECT_EQ(*h.state.memory.center, (LonLat{6.0, 45.0}));
  }
}

TEST(MapSettingsMenu, CornerFieldsKeepToTheirRangesAndAskForNewCorners) {
  struct Case {
    const char* field;
    const char* typed;
    // A pointer to member lets each row name the setting it checks, so one loop covers several
    // fields.
    double CornerConfig::*value;
    double want;
  };
  // Typed values are held to the field's range: 10 is raised to 20 and 500 lowered to 120. Zero is
  // a valid merge gap and stays, and a decimal comma is read, so "12,5" gives 12.5.
  for (const Case c : {Case{"map_r_enter", "10", &CornerConfig::r_enter, 20.0},
                       Case{"map_min_angle", "500", &CornerConfig::min_angle_deg, 120.0},
                       Case{"map_merge_gap", "0", &CornerConfig::merge_gap_m, 0.0},
                       Case{"map_merge_gap", "12,5", &CornerConfig::merge_gap_m, 12.5}}) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    MapSettingsHost h;
    h.ui.frame(h.body);
    // Any non-empty key stands for corners already computed; committing a field has to clear it.
    h.state.corners_key = "computed";
    ASSERT_TRUE(h.open_settings());
    ASSERT_TRUE(h.type_into(c.field, c.typed));
    EXPECT_EQ(map_corner_config(h.state.settings).*c.value, c.want);
    EXPECT_TRUE(h.state.corners_key.empty());
  }
}

TEST(MapSettingsMenu, FrenchFieldsShowDecimalCommasAndReadTheMinusSign) {
  MapSettingsHost h;
  h.state.settings.map_color = "speed";
  // With the automatic scale off, the minimum and maximum become editable fields.
  h.state.settings.map_color_auto = false;
  h.state.settings.map_color_lo = 0.5;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.open_settings());
  EXPECT_TRUE(map_settings_has(h.shown(), "0,5"));
  // The three bytes are the UTF-8 form of the minus sign U+2212, not the ASCII hyphen. The literal
  // is split because a hex escape takes in every hex digit after it, and would otherwise swallow
  // the 3.
  ASSERT_TRUE(h.type_into("map_colour_hi",
                          "\xe2\x88\x92"
                          "3,25"));
  EXPECT_EQ(h.state.settings.map_color_hi, -3.25);  // nothing keeps max above min
}

TEST(MapSettingsMenu, InvertSlipTicksWhileTheSignIsNegative) {
  struct Case {
    double sign;
    double after_click;
  };
  // The click sets a unit sign instead of negating the stored value: 2 becomes -1, not -2. Any
  // positive sign shows as unticked.
  for (const Case c : {Case{-1.0, 1.0}, Case{1.0, -1.0}, Case{2.0, -1.0}}) {
    SCOPED_TRACE(c.sign);
    MapSettingsHost h;
    h.state.settings.map_slip_sign = c.sign;
    h.ui.frame(h.body);
    ASSERT_TRUE(h.open_settings());
    const std::string text = h.shown();
    EXPECT_TRUE(map_settings_has(text, c.sign < 0 ? "[x] Inverser" : "[ ] Inverser"));
    ASSERT_TRUE(h.click_entry(0, "###map_slip_sign"));
    EXPECT_EQ(h.state.settings.map_slip_sign, c.after_click);
  }
}

TEST(MapSettingsMenu, TheSlipSubmenuPicksAChannelAndNone) {
  MapSettingsHost h;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.open_settings());
  ASSERT_TRUE(h.enter(0, "###map_slip_menu"));
  ASSERT_TRUE(h.pick_channel(4));
  EXPECT_EQ(h.state.settings.map_slip, "beta");
  // Taken after the slip channel was picked, so the last check covers only its removal.
  const std::uint64_t version = h.state.track_version;
  ASSERT_TRUE(h.open_settings());
  EXPECT_TRUE(map_settings_has(h.shown(), "Dérive : beta"));
  ASSERT_TRUE(h.enter(0, "###map_slip_menu"));
  ASSERT_TRUE(h.click_entry(1, "###map_no_slip"));
  EXPECT_FALSE(h.state.settings.map_slip);
  EXPECT_EQ(h.state.track_version, version);  // the slip needs no rebuild
}

TEST(MapSettingsMenu, AutoScaleSwitchedBackOnTakesTheAutomaticPair) {
  MapSettingsHost h;
  h.state.settings.map_color = "speed";
  // The stored scale starts equal to the automatic pair, 20 to 100, as it would be while the
  // automatic scale is on.
  h.state.color_auto_lo = 20.0;
  h.state.color_auto_hi = 100.0;
  h.state.settings.map_color_lo = 20.0;
  h.state.settings.map_color_hi = 100.0;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.open_settings());
  EXPECT_FALSE(map_settings_has(h.shown(), "\nmin "));
  ASSERT_TRUE(h.click_entry(0, "###map_colour_auto"));
  EXPECT_FALSE(map_color_auto(h.state.settings));
  // Only the minimum is edited; the maximum keeps the 100 it had when the automatic scale was
  // switched off.
  ASSERT_TRUE(h.type_into("map_colour_lo", "50"));
  EXPECT_EQ(h.state.settings.map_color_lo, 50.0);
  EXPECT_TRUE(map_settings_has(h.shown(), "\nmin 50,0 max 100,0"));
  ASSERT_TRUE(h.click_entry(0, "###map_colour_auto"));
  EXPECT_TRUE(map_color_auto(h.state.settings));
  // The hand-typed 50 is dropped: switching back copies the automatic pair over both limits.
  EXPECT_EQ(h.state.settings.map_color_lo, 20.0);
  EXPECT_EQ(h.state.settings.map_color_hi, 100.0);
}

TEST(MapSettingsMenu, AnAbsentChannelNameIsStillShown) {
  MapSettingsHost h;
  // No channel of the data has this name. The manual flag marks it as a hand pick, so the
  // automatic choice doesn't replace it before the menu is read.
  h.state.settings.map_lat = "old_lat";
  h.state.settings.map_gps_manual = true;
  h.ui.frame(h.body);
  ASSERT_TRUE(h.open_settings());
  const std::string text = h.shown();
  EXPECT_TRUE(map_settings_has(text, "Latitude : old_lat"));
  EXPECT_TRUE(map_settings_has(text, "(ici ?)"));
}

}  // namespace
}  // namespace vexo
