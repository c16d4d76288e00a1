// The georeference window in headless frames: the line shown without track-frame channels,
// values kept inside their ranges when typed, a change or the button rewriting gps_lat/gps_lng
// and opening or refreshing the live map, the note when pos_x and pos_y are not on the same
// times, the close button keeping the values, and a library circuit carrying a georeference.
#include "app/circuits/georeference_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "VexoFramework/testing/headless.h"
#include "analysis/track_georeference.h"
#include "app/frame_lookup_support.h"
#include "app/shell_test_support.h"
#include "session/circuits/circuits_actions.h"
#include "session/circuits/track_georeference.h"
#include "session/install/session_install.h"
#include "session/laps/lap_selection_view.h"
#include "testing/headless_typing.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;

constexpr const char* kGeorefWindowEn = "Georeference position on map###vexo_georeference";

const Channel* georef_win_computed(const AppState& s, std::string_view name) {
  for (const Channel& ch : s.loaded.session->channels) {
    if (ch.is_virtual && ch.name == name) return &ch;
  }
  return nullptr;
}

class GeoreferenceWindow : public ::testing::Test {
 protected:
  GeoreferenceWindow() {
    s.dialogs.georef_open = true;
    // Values whose shown texts tell the four fields apart.
    s.analysis.track_georef = GeoTransform{10.0, 20.0, 30.0, 0.1};
    // A straight track: pos_x = i, pos_y = 2i.
    s.loaded.session = testing::small_session(50, {"pos_x", "pos_y"});
  }
  std::function<void()> body() {
    return [this] {
      if (georeference_step(s.dialogs.georef_open, s.analysis.track_georef, s.loaded)) {
        s.loaded.channel_changes.append(
            track_georeference_changes(s.loaded, s.status, s.analysis.track_georef));
      }
      testing::apply_channel_step(s);
    };
  }
  void show() { ui.frames(3, body()); }
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }
  void type_over(std::string_view shown, std::string_view text) {
    testing::type_into_field(ui, body(), testing::text_centre(ui, shown), 2, text);
  }

  ScopedLang lang{Lang::En};
  HeadlessUi ui;
  AppState s;
};

TEST_F(GeoreferenceWindow, WithoutBothExactChannelsOnlyTheMissingLineShows) {
  const struct {
    const char* what;
    std::optional<Dataset> session;
  } cases[] = {
      {"no session", std::nullopt},
      {"pos_x without pos_y", testing::small_session(20, {"pos_x", "rpm"})},
      {"merged-source prefix", testing::small_session(20, {"car:pos_x", "car:pos_y"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.loaded.session = c.session;
    show();
    EXPECT_TRUE(drawn("The current file has no pos_x/pos_y channels."));
    EXPECT_FALSE(drawn("Apply / refresh"));
    EXPECT_FALSE(drawn("Origin latitude (°)"));
    EXPECT_EQ(s.analysis.track_georef, (GeoTransform{10.0, 20.0, 30.0, 0.1}));
    EXPECT_TRUE(s.dialogs.georef_open);
    EXPECT_FALSE(s.view.map_state);
    if (s.loaded.session) {
      EXPECT_FALSE(find_channel(*s.loaded.session, "gps_lat"));
    }
  }
}

TEST_F(GeoreferenceWindow, TheRowsShowTheirValuesAndNothingAppliesUntilAsked) {
  show();
  for (const char* text :
       {"Places the (track-frame) trace on the OSM map by generating gps_lat/gps_lng.",
        "Origin latitude (°)", "Origin longitude (°)", "Rotation (°)", "Scale (m/unit)", "10", "20",
        "30.000", "0.1", "Apply / refresh"}) {
    EXPECT_TRUE(drawn(text)) << text;
  }
  EXPECT_FALSE(georef_win_computed(s, "gps_lat"));
  EXPECT_FALSE(s.view.map_state);
  // Auto-sized: as wide as its content, not the default width of a new window.
  const ImGuiWindow* w = ImGui::FindWindowByName(kGeorefWindowEn);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Flags & ImGuiWindowFlags_AlwaysAutoResize);
  EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoResize);
  EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoCollapse);
}

TEST_F(GeoreferenceWindow, FrenchNumbersAreShownAndReadWithADecimalComma) {
  ScopedLang french(Lang::Fr);
  s.analysis.track_georef.lat0 = -10.5;
  show();
  EXPECT_TRUE(drawn("Latitude origine (°)"));
  EXPECT_TRUE(drawn("Appliquer / rafraîchir"));
  EXPECT_TRUE(drawn("\u221210,5"));
  type_over("20", "2,25");
  EXPECT_EQ(s.analysis.track_georef.lon0, 2.25);
}

TEST_F(GeoreferenceWindow, TypedValuesStayWithinTheirRanges) {
  show();
  type_over("10", "95");
  EXPECT_EQ(s.analysis.track_georef.lat0, 90.0);
  type_over("0.1", "0");
  EXPECT_EQ(s.analysis.track_georef.scale, 0.001);
  type_over("30.000", "-400");
  EXPECT_EQ(s.analysis.track_georef.rot_deg, -360.0);
  // What is no number leaves the value.
  type_over("20", "east");
  EXPECT_EQ(s.analysis.track_georef.lon0, 20.0);
  // At most six and four decimals: the trailing zeros are not shown.
  EXPECT_TRUE(drawn("90"));
  EXPECT_TRUE(drawn("0.001"));
  s.analysis.track_georef.lon0 = 121.2234567;
  show();
  EXPECT_TRUE(drawn("121.223457"));
}

// The first change makes the channels and opens a map on them; each frame of a drag applies
// again and moves the live map's track, without a second map.
TEST_F(GeoreferenceWindow, AChangeAppliesAndTheLiveMapFollows) {
  s.view.map_counter = 4;
  show();
  const ImVec2 rotation = testing::text_centre(ui, "30.000");
  ui.mouse_move(rotation);
  ui.frame(body());
  ui.mouse_down(0);
  ui.frame(body());
  ui.mouse_move({rotation.x + 20, rotation.y});
  ui.frame(body());
  EXPECT_DOUBLE_EQ(s.analysis.track_georef.rot_deg, 40.0);
  const Channel* lat = georef_win_computed(s, "gps_lat");
  ASSERT_TRUE(lat);
  ASSERT_TRUE(georef_win_computed(s, "gps_lng"));
  EXPECT_EQ(lat->cal->unit, "°");
  EXPECT_EQ(lat->values.size(), 50u);
  ASSERT_TRUE(s.view.map_state);
  EXPECT_EQ(s.view.map_counter, 5u);
  EXPECT_EQ(s.view.map_state->settings.map_lat, "gps_lat");
  EXPECT_EQ(s.view.map_state->settings.map_lng, "gps_lng");
  ASSERT_EQ(s.view.map_state->track_latlon.size(), 50u);
  EXPECT_NEAR(s.view.map_state->track_latlon[25][0], 10.0, 1e-3);
  const auto first = s.view.map_state->track_latlon;

  const std::uint64_t version = s.loaded.session->data_version;
  ui.mouse_move({rotation.x + 60, rotation.y});
  ui.frame(body());
  ui.mouse_up(0);
  ui.frames(2, body());
  EXPECT_DOUBLE_EQ(s.analysis.track_georef.rot_deg, 60.0);
  EXPECT_GT(s.loaded.session->data_version, version);
  EXPECT_EQ(s.view.map_counter, 5u);
  EXPECT_NE(s.view.map_state->track_latlon, first);
  // Still one computed pair, holding the last rotation.
  EXPECT_EQ(s.loaded.session->channels.size(), 4u);
}

TEST_F(GeoreferenceWindow, TheButtonAppliesTheValuesAsTheyAre) {
  show();
  ASSERT_FALSE(georef_win_computed(s, "gps_lat"));
  ui.click(testing::text_centre(ui, "Apply / refresh"), body());
  ui.frame(body());
  const Channel* lat = georef_win_computed(s, "gps_lat");
  ASSERT_TRUE(lat);
  EXPECT_EQ(s.analysis.track_georef, (GeoTransform{10.0, 20.0, 30.0, 0.1}));
  // The middle of the track lies on the origin.
  double sum = 0;
  for (const double v : lat->values) sum += v;
  EXPECT_NEAR(sum / 50, 10.0, 1e-12);
  ASSERT_TRUE(s.view.map_state);
  EXPECT_FALSE(s.view.map_state->track_points.empty());
  EXPECT_FALSE(s.status.status_note);
}

TEST_F(GeoreferenceWindow, SamplesWithoutAPartnerAreNoted) {
  Dataset ds;
  Channel x{.name = "pos_x", .values = {0, 1, 2, 3}, .time = Samples{0, 1, 2, 3}};
  Channel y{.name = "pos_y", .values = {0, 2, 3}, .time = Samples{0, 2, 3}};
  ds.channels = {x, y};
  s.loaded.session = ds;
  show();
  ui.click(testing::text_centre(ui, "Apply / refresh"), body());
  ui.frame(body());
  ASSERT_TRUE(s.status.status_note);
  EXPECT_EQ(s.status.status_note->text,
            "pos_x and pos_y are not on the same times: only their 3 common samples are "
            "georeferenced.");
  EXPECT_FALSE(s.status.status_note->warning);
  EXPECT_EQ(georef_win_computed(s, "gps_lat")->values.size(), 3u);
}

TEST_F(GeoreferenceWindow, ClosingKeepsTheValuesAndReopeningShowsThem) {
  show();
  type_over("10", "48.25");
  ui.click(testing::close_button_centre(ui, kGeorefWindowEn), body());
  ui.frame(body());
  EXPECT_FALSE(s.dialogs.georef_open);
  EXPECT_EQ(s.analysis.track_georef, (GeoTransform{48.25, 20.0, 30.0, 0.1}));
  ui.frames(2, body());
  EXPECT_FALSE(drawn("Origin latitude (°)"));

  s.dialogs.georef_open = true;
  show();
  EXPECT_TRUE(drawn("48.25"));
}

// A library circuit carrying a georeference replaces the transform and places the session;
// the live map follows. A session without pos_x keeps its transform.
TEST(GeoreferenceCircuit, ApplyingACircuitWithAGeoreferencePlacesTheTrack) {
  testing::TempHome home;
  AppState s;
  s.loaded.session = testing::small_session(50, {"pos_x", "pos_y"});
  s.view.map_state = new_gps_map_state_auto(*s.loaded.session, 0);
  ASSERT_TRUE(s.view.map_state->track_points.empty());
  Circuit circuit;
  circuit.name = "Monza";
  circuit.bbox = {45.6, 45.64, 9.27, 9.3};
  circuit.georef = GeoTransform{45.62, 9.28, 15.0, 0.1};
  s.analysis.circuits.circuits = {circuit};
  apply_circuit(s.loaded, s.compare, s.view, s.status, s.analysis, 0);
  testing::apply_channel_step(s);
  EXPECT_EQ(s.analysis.track_georef, (GeoTransform{45.62, 9.28, 15.0, 0.1}));
  ASSERT_TRUE(find_channel(*s.loaded.session, "gps_lat"));
  ASSERT_EQ(s.view.map_state->track_latlon.size(), 50u);
  EXPECT_NEAR(s.view.map_state->track_latlon[25][0], 45.62, 1e-3);
  EXPECT_NEAR(s.view.map_state->track_latlon[25][1], 9.28, 1e-3);

  AppState other;
  other.loaded.session = testing::small_session(50, {"rpm", "pos_y"});
  other.analysis.circuits.circuits = {circuit};
  apply_circuit(other.loaded, other.compare, other.view, other.status, other.analysis, 0);
  testing::apply_channel_step(other);
  EXPECT_EQ(other.analysis.track_georef, (GeoTransform{0.0, 0.0, 0.0, 0.1}));
  EXPECT_FALSE(find_channel(*other.loaded.session, "gps_lat"));
  EXPECT_FALSE(other.view.map_state);
}

// While joined laps are shown the plots draw the view's copy of the channels: the placed
// track reaches it, and the curves on the view show the new positions.
TEST(GeoreferenceCircuit, TheJoinedLapsShowThePlacedTrack) {
  AppState s;
  s.loaded.session = testing::small_session(50, {"pos_x", "pos_y"});
  s.loaded.session_laps = {Lap{1, 0.0, 2.5, false}, Lap{2, 2.5, 4.9, false}};
  s.loaded.selected_laps = {1};
  build_lap_selection_view(s.loaded, s.compare);
  ASSERT_TRUE(s.loaded.lap_view);
  s.loaded.channel_changes.append(
      track_georeference_changes(s.loaded, s.status, GeoTransform{45.62, 9.28, 15.0, 0.1}));
  testing::apply_channel_step(s);
  ASSERT_TRUE(s.loaded.lap_view);
  const auto lat = find_channel_exact(*s.loaded.lap_view, "gps_lat");
  ASSERT_TRUE(lat);
  EXPECT_FALSE(s.loaded.lap_view->channels[*lat].values.empty());
}

// The circuit's finish line lies on the placed track only: its laps are cut once the
// georeference's channels are stored, not on the track-frame session before them.
TEST(GeoreferenceCircuit, TheLapsAreCutOnThePlacedTrack) {
  testing::TempHome home;
  AppState s;
  s.loaded.session = testing::small_session(50, {"pos_x", "pos_y"});
  const GeoTransform georef{45.62, 9.28, 15.0, 0.1};
  const std::optional<GeoreferencedTrack> placed = georeference_track(*s.loaded.session, georef);
  ASSERT_TRUE(placed);
  // Across the placed track at its sample 25 (2.5 s).
  const double lat = placed->lat[25];
  const double lng = placed->lng[25];
  const double dlat = placed->lat[26] - placed->lat[24];
  const double dlng = placed->lng[26] - placed->lng[24];
  Circuit circuit;
  circuit.name = "Monza";
  circuit.finish = Seg{{lat - dlng, lng + dlat}, {lat + dlng, lng - dlat}};
  circuit.georef = georef;
  s.analysis.circuits.circuits = {circuit};
  s.analysis.lap_config.min_lap_s = 1.0;
  apply_circuit(s.loaded, s.compare, s.view, s.status, s.analysis, 0);
  EXPECT_TRUE(s.loaded.session_laps.empty());  // not before the channel step
  testing::apply_channel_step(s);
  ASSERT_FALSE(s.loaded.session_laps.empty());
  EXPECT_NEAR(s.loaded.session_laps.front().end, 2.5, 0.1);
}

}  // namespace
}  // namespace vexo
