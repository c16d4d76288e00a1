// The miniature as the host shows it: the session and position channels it traces, its cars
// at the cursor, the window shown only while open, and its rectangle through a saved layout.
#include "app/circuits/minimap_inputs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/drawn_shapes.h"
#include "VexoFramework/testing/headless.h"
#include "app/layout/kind_windows.h"
#include "app/menus/menu_bodies.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "session/layout/layout_apply.h"
#include "session/layout/layout_capture.h"
#include "session/shell/kind_state.h"
#include "session/view/tabs.h"
#include "settings/layout_config_json.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using testing::small_session;

const ImRect kMinistepArea{0, 0, 1000, 800};

TEST(MinimapStep, SessionAndChannelsFollowTheirOrderOfPreference) {
  AppState s;
  EXPECT_EQ(minimap_session(s.loaded), nullptr);
  using Names = std::pair<std::string, std::string>;
  EXPECT_EQ(minimap_channel_names(s.view, nullptr), (Names{"gps_lat", "gps_lng"}));

  s.loaded.lap_view = small_session(5, {"gps_lat", "gps_lng"}, "joined");
  EXPECT_EQ(minimap_session(s.loaded), &*s.loaded.lap_view);
  s.loaded.session = small_session(5, {"gps_lat", "gps_lng", "gps_rtk_lat", "gps_rtk_lng"}, "live");
  const Dataset* session = minimap_session(s.loaded);
  EXPECT_EQ(session, &*s.loaded.session);
  // The session's best pair (RTK first)...
  EXPECT_EQ(minimap_channel_names(s.view, session), (Names{"gps_rtk_lat", "gps_rtk_lng"}));
  // ...unless the GPS map has a pair of its own.
  s.view.map_state.emplace();
  EXPECT_EQ(minimap_channel_names(s.view, session), (Names{"gps_rtk_lat", "gps_rtk_lng"}));
  s.view.map_state->settings.map_lat = "gps_lat";
  s.view.map_state->settings.map_lng = "gps_lng";
  EXPECT_EQ(minimap_channel_names(s.view, session), (Names{"gps_lat", "gps_lng"}));
}

TEST(MinimapStep, ComparedRunsGiveOneCarEachAtTheAlignedCursor) {
  AppState s;
  // 10 Hz: latitude i, longitude 2i at sample i.
  s.loaded.session = small_session(20, {"gps_lat", "gps_lng"}, "live");
  s.loaded.cursor_time = 0.25;
  s.compare.compare_mode = true;
  const CurveColor red{200, 0, 0, 255}, blue{0, 0, 200, 255};
  s.compare.compared_entries = {ComparedEntry{CompareMain{}, std::nullopt, 0.0, red},
                                ComparedEntry{CompareMain{}, std::nullopt, -0.1, blue}};
  const std::vector<CarMarker> cars = minimap_markers(s.loaded, s.compare, "gps_lat", "gps_lng");
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_NEAR(cars[0].lat, 2.5, 1e-9);
  EXPECT_NEAR(cars[0].lon, 5.0, 1e-9);
  EXPECT_EQ(cars[0].color, red);
  EXPECT_NEAR(cars[1].lat, 3.5, 1e-9);  // its offset moves it 0.1 s on
  EXPECT_EQ(cars[1].color, blue);
  // Past the end of the run there is no position, and no car.
  s.loaded.cursor_time = 50.0;
  EXPECT_TRUE(minimap_markers(s.loaded, s.compare, "gps_lat", "gps_lng").empty());
  // Without a session there is nothing to compare.
  s.loaded.session.reset();
  s.loaded.cursor_time = 0.25;
  EXPECT_TRUE(minimap_markers(s.loaded, s.compare, "gps_lat", "gps_lng").empty());
}

TEST(MinimapStep, OneCarAtTheCursorOnTheAxisTheViewsShow) {
  AppState s;
  EXPECT_TRUE(minimap_markers(s.loaded, s.compare, "gps_lat", "gps_lng").empty());
  // 10 Hz: latitude i, longitude 2i at sample i.
  s.loaded.session = small_session(20, {"gps_lat", "gps_lng"}, "live");
  s.loaded.cursor_time = 0.5;
  std::vector<CarMarker> cars = minimap_markers(s.loaded, s.compare, "gps_lat", "gps_lng");
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_DOUBLE_EQ(cars[0].lat, 5.0);
  EXPECT_DOUBLE_EQ(cars[0].lon, 10.0);
  EXPECT_TRUE(cars[0].heading);
  const fw::Color cursor = fw::current_palette().cursor;
  EXPECT_EQ(cars[0].color, (MapColor{cursor.r, cursor.g, cursor.b, cursor.a}));

  // While joined laps are shown the cursor counts on their axis: the car is looked up there.
  Dataset joined = small_session(20, {"gps_lat", "gps_lng"}, "joined");
  for (double& v : joined.channels[0].values) v += 100.0;
  s.loaded.lap_view = std::move(joined);
  cars = minimap_markers(s.loaded, s.compare, "gps_lat", "gps_lng");
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_DOUBLE_EQ(cars[0].lat, 105.0);

  // No position at the cursor: no car.
  s.loaded.lap_view.reset();
  for (double& v : s.loaded.session->channels[0].values) v = std::nan("");
  EXPECT_TRUE(minimap_markers(s.loaded, s.compare, "gps_lat", "gps_lng").empty());
}

std::string ministep_window_name(const AppState& s) {
  return "###miniature_circuit" + std::to_string(s.analysis.minimap.generation);
}

TEST(MinimapStep, WindowOnlyWhileOpenAndItsSizeSurvivesALayout) {
  testing::TempHome home;
  ScopedLang lang(Lang::Fr);
  fw::testing::HeadlessUi ui;
  AppState s;
  s.loaded.session = small_session(50, {"speed", "gps_lat", "gps_lng"});
  reset_to_single_tab(s.view);
  const auto body = [&] { show_kind_windows(kind_state(s), FrameContext{}, kMinistepArea); };
  ui.frames(2, body);
  EXPECT_EQ(ui.window_rect(ministep_window_name(s).c_str()).GetWidth(), 0.0f);
  EXPECT_FALSE(s.analysis.minimap.track_key);  // closed: not even built

  s.analysis.minimap.open = true;
  s.analysis.minimap.pending_rect = CornerRect{0, 0, 300, 200};
  s.analysis.minimap.last_rect = s.analysis.minimap.pending_rect;
  ui.frames(3, body);
  const ImRect shown = ui.window_rect(ministep_window_name(s).c_str());
  EXPECT_NEAR(shown.GetWidth(), 300.0f, 0.5f);
  EXPECT_NEAR(shown.Max.x, 988.0f, 0.5f);
  ASSERT_TRUE(s.analysis.minimap.track_key);
  EXPECT_EQ(s.analysis.minimap.track_key->lat_name, "gps_lat");
  EXPECT_EQ(s.analysis.minimap.track_key->source, s.loaded.session->source);

  // Saved, read back and applied to another state: open, same size, again at the corner.
  auto layout = read_layout_document(write_layout_config_pretty(capture_layout(s)));
  ASSERT_TRUE(layout.ok()) << layout.error();
  AppState t;
  t.loaded.session = small_session(50, {"speed", "gps_lat", "gps_lng"});
  reset_to_single_tab(t.view);
  apply_layout(t, *layout);
  EXPECT_TRUE(t.analysis.minimap.open);
  EXPECT_EQ(t.analysis.minimap.last_rect, s.analysis.minimap.last_rect);
  const auto body_t = [&] {
    show_kind_windows(kind_state(t), FrameContext{}, ImRect{0, 0, 1200, 900});
  };
  ui.frames(3, body_t);
  const ImRect restored = ui.window_rect(ministep_window_name(t).c_str());
  EXPECT_NEAR(restored.GetWidth(), 300.0f, 0.5f);
  EXPECT_NEAR(restored.GetHeight(), 200.0f, 0.5f);
  EXPECT_NEAR(restored.Max.x, 1188.0f, 0.5f);
  EXPECT_NEAR(restored.Max.y, 888.0f, 0.5f);

  // The short array form of the entry.
  auto short_form = read_layout_document(R"({"minimap":[true]})");
  ASSERT_TRUE(short_form.ok()) << short_form.error();
  ASSERT_TRUE(short_form->minimap);
  EXPECT_EQ(*short_form->minimap, (MinimapConfig{true, false, std::nullopt}));
}

// A circuit of 3,000 fixes near 45° N, 7° E.
Dataset ministep_circuit() {
  Dataset ds = small_session(3000, {"gps_lat", "gps_lng"}, "/runs/circuit.csv");
  for (std::size_t i = 0; i < 3000; ++i) {
    const double a = static_cast<double>(i) * 0.002;
    ds.channels[0].values[i] = 45.0 + 0.01 * std::sin(a);
    ds.channels[1].values[i] = 7.0 + 0.01 * std::cos(a);
  }
  return ds;
}

TEST(MinimapStep, TracesTheSessionAndRedrawsWhenItsPositionsAreRewrittenInPlace) {
  ScopedLang lang(Lang::Fr);
  fw::testing::HeadlessUi ui;
  AppState s;
  s.loaded.session = ministep_circuit();
  s.analysis.minimap.open = true;
  const auto body = [&] { show_kind_windows(kind_state(s), FrameContext{}, kMinistepArea); };
  ui.frames(2, body);
  const MinimapState& mini = s.analysis.minimap;
  ASSERT_EQ(mini.track.size(), 2000u);
  EXPECT_DOUBLE_EQ(mini.track.front()[0], 45.0);
  EXPECT_DOUBLE_EQ(mini.track.back()[1], s.loaded.session->channels[1].values.back());

  // A correction shifts every fix in place, as a georeference does: same file, same length,
  // same channels, a new data version.
  for (double& v : s.loaded.session->channels[0].values) v += 0.5;
  ++s.loaded.session->data_version;
  ui.frame(body);
  EXPECT_DOUBLE_EQ(mini.track.front()[0], 45.5);
  EXPECT_EQ(mini.track_key, minimap_track_key(*s.loaded.session, "gps_lat", "gps_lng"));

  // The session closes: the last track stays.
  s.loaded.session.reset();
  ui.frame(body);
  EXPECT_EQ(mini.track.size(), 2000u);
}

// The Windows menu's row toggles the miniature while a session is loaded, even one without a
// position pair, whose miniature then says it has no track; a click closes the menu, so the
// window it opened is not hidden under it. Without a session it is dimmed and inert.
TEST(MinimapStep, WindowsMenuRowTogglesTheThumbnailOfAnySession) {
  ScopedLang lang(Lang::En);
  fw::testing::HeadlessUi ui;
  AppState s;
  {
    testing::MenuHost host([&] { testing::run_windows_menu(s, false); });
    ui.frames(2, host.frame());
    ui.click(testing::icon_centre(ui, "route"), host.frame());
    EXPECT_FALSE(s.analysis.minimap.open);
    EXPECT_TRUE(host.open());
  }
  s.loaded.session = small_session(50, {"speed", "rpm"});
  testing::MenuHost host([&] { testing::run_windows_menu(s, true); });
  ui.frames(2, host.frame());
  // Resting on the row tells what the window is.
  ui.mouse_move(testing::icon_centre(ui, "route"));
  ui.frames(2, host.frame());
  EXPECT_GT(ui.window_rect("##Tooltip_00").GetWidth(), 0.0f);
  ui.click(testing::icon_centre(ui, "route"), host.frame());
  EXPECT_TRUE(s.analysis.minimap.open);
  ui.frames(1, host.frame());
  EXPECT_FALSE(host.open());

  const auto shown = [&] { show_kind_windows(kind_state(s), FrameContext{}, kMinistepArea); };
  ui.frames(3, shown);
  const ImRect window = ui.window_rect(ministep_window_name(s).c_str());
  ASSERT_GT(window.GetWidth(), 0.0f);
  EXPECT_TRUE(s.analysis.minimap.track.empty());
  // "No GPS track", in the weak text colour.
  const ImU32 weak = fw::to_im_u32(ui.fw().visuals.weak_text);
  EXPECT_GT(fw::testing::drawn_extent(ui, weak, fw::testing::Drawn::Glyphs, window).count, 0u);

  testing::MenuHost again([&] { testing::run_windows_menu(s, true); });
  ui.frames(2, again.frame());
  ui.click(testing::icon_centre(ui, "route"), again.frame());
  EXPECT_FALSE(s.analysis.minimap.open);
}

}  // namespace
}  // namespace vexo
