// The Channels menu's live rows: the distance, GPS-acceleration and delta-time commands run
// from their rows (the delta rows only in the comparison mode), and the formula channel
// windows, the fusion dock and the GPS alignment window open; each click closes the menu.
// Without a session they are dimmed. The elevation row is dimmed without positions, shows the
// running row while its job is pending, and comes back once the frame has collected the job's
// heights.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/widgets/paint.h"
#include "app/frame_lookup_support.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "i18n/i18n.h"
#include "map_model/elevation_test_server.h"
#include "session/channels/channel_requests.h"
#include "session/computed_channels/track_elevation_job.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;
using testing::MenuHost;

bool chm_has_channel(const AppState& s, const std::string& name) {
  if (!s.loaded.session) return false;
  for (const Channel& ch : s.loaded.session->channels) {
    if (ch.name == name) return true;
  }
  return false;
}

// A run at 10 Hz with a speed channel (km/h, i) split into two laps.
AppState chm_state(bool session, bool comparing) {
  AppState s;
  if (session) {
    s.loaded.session = testing::small_session(400, {"speed"});
    s.loaded.session_laps = {Lap{1, 0.0, 20.0, false}, Lap{2, 20.0, 39.9, false}};
    // An out lap and an in lap: the deltas need a lap chosen to measure against.
    s.loaded.reference_lap_pin = 0;
  }
  s.compare.compare_mode = comparing;
  return s;
}

TEST(ChannelsMenu, CommandAndWindowRowsAct) {
  struct Case {
    const char* what;
    const char* icon;
    std::size_t nth;
    bool comparing;
    std::function<bool(const AppState&)> acted;
  };
  const Case cases[] = {
      {"distance", "ruler", 0, false,
       [](const AppState& s) { return chm_has_channel(s, "distance"); }},
      // No GPS here: the command says so.
      {"GPS accelerations", "gauge", 0, false,
       [](const AppState& s) {
         return s.status.error_text ==
                "Trace GPS inexploitable : les accélérations GPS en dépendent.";
       }},
      {"delta by distance", "timer", 0, true,
       [](const AppState& s) { return chm_has_channel(s, "delta_t"); }},
      // The delta by GPS finds no position on the reference lap.
      {"delta by GPS", "map-pin", 0, true,
       [](const AppState& s) {
         return s.status.error_text ==
                "Pas de position GPS exploitable sur le tour de référence : écart par GPS "
                "impossible.";
       }},
      {"virtual channels", "square-function", 0, false,
       [](const AppState& s) { return s.dialogs.virtual_channels.open; }},
      {"function reference", "circle-help", 0, false,
       [](const AppState& s) { return s.dialogs.virtual_channels.reference_open; }},
      {"fusion dock", "sigma", 0, false,
       [](const AppState& s) { return s.analysis.fusion_dock.open; }},
      {"GPS alignment", "satellite-dish", 0, false,
       [](const AppState& s) { return s.dialogs.rtk_open; }},
  };
  ScopedLang lang(Lang::Fr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi ui;
    AppState s = chm_state(true, c.comparing);
    s.dialogs.virtual_channels.name = "typed";
    s.dialogs.virtual_channels.formula = "speed * 2";
    s.dialogs.virtual_channels.reference_query = "clamp";
    const VirtualChannelEditor editor_before = s.dialogs.virtual_channels;
    // The menu, then the frame's channel step that stores what a command computed.
    MenuHost host([&] {
      testing::run_channels_menu(s, true, false);
      testing::apply_channel_step(s);
    });
    ui.frames(2, host.frame());
    const std::vector<ImRect> drawn = testing::icon_rects(ui, c.icon);
    ASSERT_GT(drawn.size(), c.nth);
    ui.click(drawn[c.nth].GetCenter(), host.frame());
    ui.frames(2, host.frame());
    EXPECT_TRUE(c.acted(s));
    EXPECT_FALSE(host.open());
    // Opening the windows leaves what the editor holds as it was.
    EXPECT_EQ(s.dialogs.virtual_channels.name, editor_before.name);
    EXPECT_EQ(s.dialogs.virtual_channels.formula, editor_before.formula);
    EXPECT_EQ(s.dialogs.virtual_channels.reference_query, editor_before.reference_query);
  }
}

TEST(ChannelsMenu, RowsDimmedWithoutSessionAndDeltaRowsOutsideComparison) {
  struct Case {
    const char* what;
    const char* icon;
    bool session;
  };
  const Case cases[] = {
      {"distance", "ruler", false},
      {"GPS accelerations", "gauge", false},
      {"delta by distance", "timer", false},
      {"delta by GPS", "map-pin", false},
      {"virtual channels", "square-function", false},
      {"function reference", "circle-help", false},
      {"fusion dock", "sigma", false},
      {"GPS alignment", "satellite-dish", false},
      {"delta by distance in the raw view", "timer", true},
      {"delta by GPS in the raw view", "map-pin", true},
  };
  ScopedLang lang(Lang::En);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi ui;
    AppState s = chm_state(c.session, false);
    MenuHost host([&] { testing::run_channels_menu(s, c.session, false); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, c.icon), host.frame());
    ui.frames(2, host.frame());
    EXPECT_TRUE(host.open());
    EXPECT_FALSE(s.status.error_text);
    EXPECT_FALSE(s.status.status_note);
    EXPECT_FALSE(s.dialogs.virtual_channels.open);
    EXPECT_FALSE(s.dialogs.virtual_channels.reference_open);
    EXPECT_FALSE(s.analysis.fusion_dock.open);
    EXPECT_FALSE(s.dialogs.rtk_open);
    if (c.session) {
      EXPECT_EQ(s.loaded.session->channels.size(), 1u);
    }
  }
}

// The engine-speed submenu opens with or without a session (turned on without a video the
// estimate waits for one); its check row turns the estimate on and off and leaves the menu
// open.
TEST(ChannelsMenu, EngineSpeedSubmenuOpensAndItsCheckRowToggles) {
  ScopedLang lang(Lang::Fr);
  for (const bool session : {false, true}) {
    SCOPED_TRACE(session);
    HeadlessUi ui;
    AppState s = chm_state(session, false);
    MenuHost host([&] { testing::run_channels_menu(s, session, false); });
    ui.frames(2, host.frame());
    const std::vector<ImRect> rows = testing::icon_rects(ui, "gauge");
    ASSERT_GE(rows.size(), 2u);  // the GPS accelerations, then the submenu
    ui.mouse_move({rows[1].GetCenter().x + 40, rows[1].GetCenter().y});
    ui.frames(3, host.frame());
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 2);
    const std::vector<ImRect> with_submenu = testing::icon_rects(ui, "gauge");
    ASSERT_GE(with_submenu.size(), 3u);
    const ImVec2 check = with_submenu[2].GetCenter();
    for (const bool expected : {true, false}) {
      ui.mouse_move(check);
      ui.frames(2, host.frame());
      ui.click(check, host.frame());
      ui.frames(2, host.frame());
      EXPECT_EQ(s.analysis.analyseur.estimer_regime, expected);
      EXPECT_TRUE(host.open());
    }
  }
}

// The georeference row needs a channel named exactly "pos_x" (pos_y may be missing: the
// window says so); its hover text tells what it does.
TEST(ChannelsMenu, GeoreferenceRowNeedsAnExactPosX) {
  struct Case {
    const char* what;
    std::optional<Dataset> session;
    bool enabled;
  };
  const Case cases[] = {
      {"pos_x without pos_y", testing::small_session(10, {"rpm", "pos_x"}), true},
      {"pos_x and pos_y", testing::small_session(10, {"pos_x", "pos_y"}), true},
      {"merged-source prefix", testing::small_session(10, {"car:pos_x", "car:pos_y"}), false},
      {"pos_y only", testing::small_session(10, {"pos_y"}), false},
      {"no session", std::nullopt, false},
  };
  ScopedLang lang(Lang::En);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessUi ui;
    AppState s;
    s.loaded.session = c.session;
    MenuHost host([&] { testing::run_channels_menu(s, s.loaded.session.has_value(), false); });
    ui.frames(2, host.frame());
    const ImVec2 row = testing::icon_centre(ui, "pin");
    ui.mouse_move(row);
    ui.frames(3, host.frame());
    EXPECT_EQ(!testing::text_rects(ui,
                                   "Place a pos_x/pos_y (F1) trace on the OSM map: offset, "
                                   "rotation, scale")
                   .empty(),
              c.enabled);
    ui.click(row, host.frame());
    ui.frames(2, host.frame());
    EXPECT_EQ(s.dialogs.georef_open, c.enabled);
    EXPECT_EQ(host.open(), !c.enabled);
  }
}

ImU32 chm_u32(fw::Color c) {
  return ImGui::ColorConvertFloat4ToU32(fw::to_im_vec4(c));
}

// Ten fixes climbing north, on the session's clock.
Dataset chm_track() {
  Dataset ds;
  Channel lat{.name = "gps_lat"};
  Channel lon{.name = "gps_lng"};
  for (int k = 0; k < 10; ++k) {
    ds.time.push_back(k);
    lat.values.push_back(45.0 + 0.01 * k);
    lon.values.push_back(6.0);
  }
  ds.channels = {lat, lon};
  return ds;
}

// The row's label drawn (its glyphs in the palette's text colour when `full`, else in a
// dimmed one), and whether resting on it opened a submenu.
struct ElevationRowSeen {
  bool label = false;
  bool full_text = false;
  bool muted_icon = false;
  bool submenu = false;
};

ElevationRowSeen chm_rest_on(HeadlessUi& ui, testing::MenuHost& host, std::string_view label) {
  ElevationRowSeen seen;
  ui.frames(2, host.frame());
  const std::vector<ImRect> at = testing::text_rects(ui, label);
  seen.label = !at.empty();
  if (at.empty()) return seen;
  const fw::Palette& p = fw::current_palette();
  seen.full_text = ui.count_vertices(chm_u32(p.text), at.front()) > 0;
  std::vector<ImRect> icon = testing::icon_rects(ui, "mountain");
  if (!icon.empty()) {
    icon.front().Expand(1.0f);  // the quad's far corners lie on the rectangle's far edges
    seen.muted_icon = ui.count_vertices(fw::widget_color(p.text_muted), icon.front()) == 6;
  }
  ui.mouse_move(at.front().GetCenter());
  ui.frames(3, host.frame());
  ui.click(at.front().GetCenter(), host.frame());
  ui.frames(2, host.frame());
  seen.submenu =
      ImGui::GetCurrentContext()->OpenPopupStack.Size == 2 &&
      !testing::text_rects(ui, translate("Source d'élévation (DEM)", "Elevation source (DEM)"))
           .empty();
  return seen;
}

// Without a position pair the row is dimmed and opens nothing; with one it is drawn in the
// text colour beside the muted icon and opens the three sources; while a job is pending the
// running row stands in its place, dimmed, in both languages.
TEST(ChannelsMenu, ElevationRowDimmedRunningOrOpen) {
  struct Case {
    const char* what;
    Lang lang;
    bool has_position;
    bool running;
    const char* label;
    bool enabled;
  };
  const Case cases[] = {
      {"no positions", Lang::Fr, false, false, "Altitude (terrain)", false},
      {"positions", Lang::Fr, true, false, "Altitude (terrain)", true},
      {"positions, English", Lang::En, true, false, "Elevation (terrain)", true},
      {"running", Lang::Fr, true, true, "Altitude…  (en cours)", false},
      {"running, English", Lang::En, true, true, "Elevation…  (running)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedLang lang(c.lang);
    HeadlessUi ui;
    AppState s = chm_state(true, false);
    if (c.running) {
      // A job that waits until it is dropped.
      s.jobs.elevation.receiver = start_job<ElevationResult>([](std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Result<ElevationResult>(ElevationResult{});
      });
    }
    MenuHost host([&] { testing::run_channels_menu(s, true, c.has_position); });
    const ElevationRowSeen seen = chm_rest_on(ui, host, c.label);
    EXPECT_TRUE(seen.label);
    EXPECT_EQ(seen.full_text, c.enabled);
    EXPECT_EQ(seen.submenu, c.enabled);
    if (c.enabled) {
      EXPECT_TRUE(seen.muted_icon);
    }
    EXPECT_TRUE(host.open());
    EXPECT_FALSE(s.status.error_text);
  }
}

class ChannelsMenuElevation : public testing::ElevationServerSuite {};

// Choosing a source starts the job and closes the menu; the menu shows the running row until
// the frame collects the heights, then the submenu again, and `altitude` is in the session.
TEST_F(ChannelsMenuElevation, ChoosingASourceRunsTheJobThenTheRowComesBack) {
  ScopedLang lang(Lang::Fr);
  AppState s;
  s.loaded.session = chm_track();
  s.prefs.user.open_meteo_api_base = server_->url("/plane/menu");
  {
    HeadlessUi ui;
    MenuHost host([&] { testing::run_channels_menu(s, true, true); });
    ASSERT_TRUE(chm_rest_on(ui, host, "Altitude (terrain)").submenu);
    const ImVec2 source =
        testing::text_centre(ui, "Open-Meteo — Copernicus 90 m (mondial, bonne dispo)");
    ui.mouse_move(source);
    ui.frames(2, host.frame());
    ui.click(source, host.frame());
    ui.frames(2, host.frame());
    EXPECT_TRUE(s.jobs.elevation.receiver);
    EXPECT_FALSE(host.open());
  }
  {
    // Not collected yet: the job still counts as running, however soon it answered.
    HeadlessUi ui;
    MenuHost host([&] { testing::run_channels_menu(s, true, true); });
    const ElevationRowSeen seen = chm_rest_on(ui, host, "Altitude…  (en cours)");
    EXPECT_TRUE(seen.label);
    EXPECT_FALSE(seen.submenu);
    EXPECT_TRUE(testing::text_rects(ui, "Altitude (terrain)").empty());
  }
  for (int i = 0; i < 2000 && poll_elevation_result(s.loaded, s.status, s.jobs.elevation); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(s.jobs.elevation.receiver);
  testing::apply_channel_step(s);
  EXPECT_FALSE(s.status.error_text) << *s.status.error_text;
  EXPECT_TRUE(chm_has_channel(s, "altitude"));
  {
    HeadlessUi ui;
    MenuHost host([&] { testing::run_channels_menu(s, true, true); });
    const ElevationRowSeen seen = chm_rest_on(ui, host, "Altitude (terrain)");
    EXPECT_TRUE(seen.submenu);
    EXPECT_TRUE(testing::text_rects(ui, "Altitude…  (en cours)").empty());
  }
}

}  // namespace
}  // namespace vexo
