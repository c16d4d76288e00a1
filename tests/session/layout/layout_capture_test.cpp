/*
 * Builds application states in memory and compares the LayoutConfig that capture_layout derives
 * from them with values written by hand. The state refers to channels by index while the captured
 * layout names them, so the order of channels in the test session decides the expected names.
 * Windows and the map are looked up in two places: the live view for the active tab, and the tab's
 * own record for a parked one. The last case runs capture_layout_into twice on one record and
 * expects what a fresh capture gives. No file is read or written here.
 */
#include "session/layout/layout_capture.h"

#include <gtest/gtest.h>

#include "app/shell_test_support.h"
#include "session/view/tabs.h"
#include "video_model/video_config.h"

namespace vexo {
namespace {

using testing::small_session;
using testing::window_of_channels;

// The tests rely on this channel order: index 0 is speed, 1 is rpm and 2 is throttle. The session
// has to be present, because without it the capture ignores the rest of the state.
AppState capture_state_with_session() {
  AppState s;
  s.loaded.session = small_session(10, {"speed", "rpm", "throttle"});
  reset_to_single_tab(s.view);
  return s;
}

// Fills the state with things that a capture does carry once a session is loaded, such as a second
// tab, a pin and a glossary entry, and still expects a default-built record.
TEST(LayoutCapture, WithoutSessionTheResultIsTheDefaultLayout) {
  AppState s;
  reset_to_single_tab(s.view);
  s.view.tabs.push_back(new_panel_tab("second"));
  s.channel_list.pins["speed"] = true;
  s.channel_list.glossary["speed"] = "vitesse";
  s.channel_list.channel_sort_az = true;
  s.analysis.maptiler_key = "secret";
  s.analysis.minimap.open = true;
  s.view.arrangement = WindowArrangement::Floating;
  s.prefs.user.lang = Lang::En;
  s.analysis.lap_config.min_lap_s = 12.0;
  EXPECT_EQ(capture_layout(s), LayoutConfig{});
}

TEST(LayoutCapture, KeyLapsAndSinglePanelMembersNeverTravel) {
  AppState s = capture_state_with_session();
  s.analysis.maptiler_key = "secret";
  // Moves the lap settings away from their defaults in three ways, so that a partial copy would
  // show as well as a full one.
  s.analysis.lap_config.manual = {1.0, 2.0};
  s.analysis.lap_config.min_lap_s = 30.0;
  s.analysis.lap_config.gate = GateConfig{};
  // The window and the map go into the live view. They belong to the captured tab, so the windows
  // and map_open members at the top of the layout must stay at their defaults.
  s.view.windows.push_back(window_of_channels(*s.loaded.session, {0}));
  s.view.map_state = new_gps_map_state_auto(*s.loaded.session, 0);
  const LayoutConfig c = capture_layout(s);
  EXPECT_EQ(c.maptiler_key, "");
  EXPECT_EQ(c.laps, LapConfig{});
  // The comparison with LapConfig{} would follow a changed default without notice; these literal
  // checks fix the default itself: 5.0 seconds, no gate, no manual laps.
  EXPECT_EQ(c.laps.min_lap_s, 5.0);
  EXPECT_FALSE(c.laps.gate);
  EXPECT_TRUE(c.laps.manual.empty());
  EXPECT_TRUE(c.windows.empty());
  EXPECT_FALSE(c.map_open);
  EXPECT_FALSE(c.theme);
  // Always present, whatever the state holds.
  EXPECT_TRUE(c.vehicle);
  EXPECT_TRUE(c.minimap);
  EXPECT_TRUE(c.analyseur_son);
  EXPECT_FALSE(c.video);
}

// Pins set to false are dropped, so five entries give four names. Order is by unsigned byte value:
// B is 0x42, a is 0x61, b is 0x62, and the accented name starts with 0xC3, hence last.
TEST(LayoutCapture, PinsAreTheTrueEntriesInByteOrder) {
  AppState s = capture_state_with_session();
  s.channel_list.pins = {
      {"b", true}, {"B", true}, {"a", true}, {"unpinned", false}, {"\xc3\xa9t\xc3\xa9", true}};
  EXPECT_EQ(capture_layout(s).pins, (std::vector<std::string>{"B", "a", "b", "\xc3\xa9t\xc3\xa9"}));
}

// The blank test decides only whether an entry is written; it does not alter the text. "  text \t"
// therefore keeps its two leading spaces and its trailing tab, and Unicode spaces count as blank
// too.
TEST(LayoutCapture, GlossaryKeepsNonBlankDescriptionsUntrimmedSortedByChannel) {
  AppState s = capture_state_with_session();
  struct Case {
    const char* channel;
    const char* description;
    bool written;
  };
  const Case cases[] = {
      {"z_spaces", "   ", false},
      {"tabs", "\t\t", false},
      {"unicode_blank", "\xc2\xa0\xe3\x80\x80\xe2\x80\x83", false},  // NBSP, ideographic, em
      {"empty", "", false},
      {"padded", "  text \t", true},
      {"A_upper", "first", true},
      {"inner", "\xc2\xa0x\xc2\xa0", true},
  };
  for (const Case& c : cases) s.channel_list.glossary[c.channel] = c.description;
  std::vector<GlossaryEntry> expected;
  for (const Case& c : cases) {
    if (c.written) expected.push_back({c.channel, c.description});
  }
  // Sorting by channel bytes gives A_upper, inner, padded, since the upper-case letter comes
  // before the lower-case ones. The table above lists them in another order on purpose of the
  // comparison.
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return a.channel < b.channel; });
  EXPECT_EQ(capture_layout(s).glossary, expected);
}

// The lists come out in the order of the channel table. Throttle gets its calibration before speed
// here, yet speed is expected first because its index is lower.
TEST(LayoutCapture, ChannelSettingsFollowTheChannelTable) {
  AppState s = capture_state_with_session();
  Dataset& ds = *s.loaded.session;
  ds.channels[2].cal = ChannelCal{2.0, 1.0, "%"};
  ds.channels[0].cal = ChannelCal{3.6, 0.0, "km/h"};
  ds.channels[1].filter = FilterLowPass{5.0};
  // One channel with a formula, a calibration and a filter must appear in all three lists. Being
  // appended at index 3, it closes the calibration and filter lists.
  Channel all;
  all.name = "all_three";
  all.formula = "speed * 2";
  all.cal = ChannelCal{0.5, -1.0, "u"};
  all.filter = FilterMovingAverage{100.0};
  ds.channels.push_back(all);
  const LayoutConfig c = capture_layout(s);
  EXPECT_EQ(c.channel_cals, (std::vector<ChannelCalConfig>{{"speed", 3.6, 0.0, "km/h"},
                                                           {"throttle", 2.0, 1.0, "%"},
                                                           {"all_three", 0.5, -1.0, "u"}}));
  EXPECT_EQ(c.channel_filters,
            (std::vector<ChannelFilterConfig>{{"rpm", FilterLowPass{5.0}},
                                              {"all_three", FilterMovingAverage{100.0}}}));
  EXPECT_EQ(c.virtual_channels, (std::vector<VirtualChannelConfig>{{"all_three", "speed * 2"}}));
}

TEST(LayoutCapture, TabsTakeTheLiveWindowsForTheActiveTabAndTheParkedOnesElsewhere) {
  AppState s = capture_state_with_session();
  const Dataset& ds = *s.loaded.session;
  s.view.tabs.push_back(new_panel_tab("parked"));
  // The last argument gives the X curve: channel 0, which is expected back as speed in
  // xy_x_curves, while channels 1 and 2 become the ordinary curves.
  PlotWindow parked = window_of_channels(ds, {1, 2}, 0);
  parked.title = "parked window";
  parked.kind = PlotKind::Xy;
  s.view.tabs[1].windows.push_back(parked);
  PlotWindow live = window_of_channels(ds, {0});
  live.title = "live window";
  live.current_rect = RelativeRect{0.1f, 0.2f, 0.3f, 0.4f};
  // The curve is built with a valid index and then moved to 99, which this three-channel session
  // does not have. Its name can no longer be found, but its shift and colour must still be
  // captured.
  live.curves.push_back(new_plot_curve(1, CurveColor{1, 2, 3, 4}, ds));
  live.curves.back().channel = 99;  // a channel of a file with more channels
  live.curves.back().shift_x = 2.5;
  s.view.windows.push_back(live);
  s.view.active_tab = 0;

  const LayoutConfig c = capture_layout(s);
  ASSERT_EQ(c.tabs.size(), 2u);
  // Default tab names count from one, so the tab at index 0 carries the name for number 1.
  EXPECT_EQ(c.tabs[0].name, default_tab_name(1));
  ASSERT_EQ(c.tabs[0].windows.size(), 1u);
  const WindowConfig& w0 = c.tabs[0].windows[0];
  EXPECT_EQ(w0.title, "live window");
  EXPECT_EQ(w0.rect, (StoredRect{0.1f, 0.2f, 0.3f, 0.4f}));
  ASSERT_EQ(w0.curves.size(), 2u);
  EXPECT_EQ(w0.curves[0].channel, "speed");
  EXPECT_EQ(w0.curves[1].channel, "");  // still written, with its settings
  EXPECT_EQ(w0.curves[1].shift_x, 2.5);
  EXPECT_EQ(w0.curves[1].color, (CurveColor{1, 2, 3, 4}));
  // Report settings are written as values even at their defaults.
  EXPECT_TRUE(w0.settings.time.corner_cfg && w0.settings.time.seg_mode &&
              w0.settings.time.seg_step_m && w0.settings.time.keep_pct);
  EXPECT_EQ(w0.settings.time.area_heights, (std::vector<float>{1.0f}));
  EXPECT_EQ(c.tabs[1].name, "parked");
  ASSERT_EQ(c.tabs[1].windows.size(), 1u);
  EXPECT_EQ(c.tabs[1].windows[0].kind, PlotKind::Xy);
  ASSERT_EQ(c.tabs[1].windows[0].xy_x_curves.size(), 1u);
  EXPECT_EQ(c.tabs[1].windows[0].xy_x_curves[0].channel, "speed");
  EXPECT_EQ(c.tabs[1].windows[0].curves[1].channel, "throttle");

  // The same state seen from the other tab: the parked list of the active tab is not read.
  park_active_tab(s.view);
  // Parking has to come before activation: the live windows return to tab 0 before tab 1 provides
  // the live list. The tabs then compare equal, and active_tab goes from 0 to 1.
  activate_tab(s.view, 1);
  const LayoutConfig other = capture_layout(s);
  EXPECT_EQ(other.tabs, c.tabs);
  EXPECT_EQ(other.active_tab, 1u);
}

TEST(LayoutCapture, TabMapMembers) {
  AppState s = capture_state_with_session();
  const TabConfig without = capture_layout(s).tabs.at(0);
  EXPECT_FALSE(without.map_open);
  EXPECT_FALSE(without.map.map_gps_manual);
  EXPECT_TRUE(without.map.map_car);
  // Comparing the whole record also covers the map members that have no check of their own above.
  EXPECT_EQ(without, TabConfig{.name = default_tab_name(1)});

  // Ordinary channels serve as latitude and longitude here, because the test is about the names
  // being carried over and not about positions.
  GpsMapState map = new_gps_map_state(*s.loaded.session, 3, "speed", "rpm");
  map.settings.map_gps_manual = true;
  map.settings.map_car = false;
  map.settings.map_color = "throttle";
  map.settings.map_color_auto = false;
  map.settings.map_color_lo = -2.0;
  map.settings.map_color_hi = 7.0;
  map.settings.map_corners = true;
  // Writes through map_corner_cfg, which relies on new_gps_map_state having given it a value.
  map.settings.map_corner_cfg->r_enter = 55.0;
  map.settings.map_background = MapBackground::Satellite;
  // Halves and quarters are exact in binary floating point, so the rectangle can be compared with
  // plain equality.
  map.settings.map_rect = RelativeRect{0.5f, 0.5f, 0.25f, 0.25f};
  s.view.map_state = map;
  const TabConfig with = capture_layout(s).tabs.at(0);
  EXPECT_TRUE(with.map_open);
  EXPECT_EQ(with.map.map_lat, "speed");
  EXPECT_EQ(with.map.map_lng, "rpm");
  EXPECT_TRUE(with.map.map_gps_manual);
  EXPECT_FALSE(with.map.map_car);
  EXPECT_FALSE(with.map.map_slip);  // no slip channel in the session
  EXPECT_EQ(with.map.map_slip_sign, 1.0);
  EXPECT_EQ(with.map.map_color, "throttle");
  EXPECT_EQ(with.map.map_color_auto, false);
  EXPECT_EQ(with.map.map_color_lo, -2.0);
  EXPECT_EQ(with.map.map_color_hi, 7.0);
  EXPECT_EQ(with.map.map_corners, true);
  ASSERT_TRUE(with.map.map_corner_cfg);
  EXPECT_EQ(with.map.map_corner_cfg->r_enter, 55.0);
  EXPECT_EQ(with.map.map_background, MapBackground::Satellite);
  EXPECT_EQ(with.map.map_rect, (StoredRect{0.5f, 0.5f, 0.25f, 0.25f}));
}

TEST(LayoutCapture, OtherWindowsSettings) {
  AppState s = capture_state_with_session();
  s.analysis.minimap.open = true;
  s.analysis.minimap.transparent = true;
  // The state keeps two corners while the layout keeps position and size: 230 - 10 gives the width
  // 220, and 180 - 20 gives the height 160.
  s.analysis.minimap.last_rect = CornerRect{10.0f, 20.0f, 230.0f, 180.0f};
  s.analysis.analyseur.cylindres = 6;
  s.analysis.vehicle.name = "GT3";
  s.channel_list.channel_sort_az = true;
  s.view.arrangement = WindowArrangement::Floating;
  s.prefs.user.lang = Lang::En;
  s.analysis.aliases = {AliasConfig{.target = "speed2"}};
  VideoWindow video = new_video_window(VideoSource{.path = "/videos/run.mp4", .offset_s = 1.5});
  video.views[0].yaw = 10.0f;
  video.views[0].pitch = 5.0f;
  video.views[0].fov = 90.0f;
  s.media.video = std::move(video);
  const LayoutConfig c = capture_layout(s);
  EXPECT_EQ(c.minimap,
            (MinimapConfig{true, true, std::array<float, 4>{10.0f, 20.0f, 220.0f, 160.0f}}));
  EXPECT_EQ(c.analyseur_son->cylindres, 6u);
  EXPECT_EQ(c.vehicle->name, "GT3");
  EXPECT_TRUE(c.channel_sort_az);
  EXPECT_EQ(c.mode, WindowArrangement::Floating);
  EXPECT_EQ(c.lang, Lang::En);
  EXPECT_EQ(c.aliases, s.analysis.aliases);
  ASSERT_TRUE(c.video);
  EXPECT_EQ(c.video->path, "/videos/run.mp4");
  EXPECT_EQ(c.video->offset_s, 1.5);
  // A new video window starts with one view, and the layout must hold one entry for it.
  EXPECT_EQ(c.video->views.size(), 1u);

  // With no known rectangle the minimap is still captured, but its rect stays unset instead of
  // holding zeros.
  s.analysis.minimap.last_rect.reset();
  EXPECT_FALSE(capture_layout(s).minimap->rect);
}

// The automatic save captures into the record of the previous frame; whatever that record
// held, the result is the fresh capture.
TEST(LayoutCapture, CapturingIntoAnEarlierRecordGivesTheFreshCapture) {
  // This state has more content than the other two: a second tab with a map, several windows,
  // pins, a glossary entry and channel settings. Leftovers from it would show in a later, smaller
  // capture.
  AppState big = capture_state_with_session();
  const Dataset& ds = *big.loaded.session;
  big.view.tabs.push_back(new_panel_tab("second"));
  big.view.tabs[1].windows.push_back(window_of_channels(ds, {0, 1, 2}, 1));
  big.view.tabs[1].map_state = new_gps_map_state(ds, 4, "speed", "rpm");
  big.view.windows.push_back(window_of_channels(ds, {2, 1}));
  big.view.windows.push_back(window_of_channels(ds, {0}));
  big.channel_list.pins = {{"rpm", true}, {"speed", true}};
  big.channel_list.glossary = {{"rpm", "engine"}};
  big.loaded.session->channels[1].cal = ChannelCal{2.0, 1.0, "tr/min"};
  big.loaded.session->channels[2].formula = "speed * 2";

  AppState small = capture_state_with_session();
  small.view.windows.push_back(window_of_channels(*small.loaded.session, {1}));

  AppState none;  // no session: the default layout
  // The pairs cover a record that shrinks, one that grows, one that falls back to the default
  // layout and one that starts from it.
  for (const auto& [first, second] : {std::pair{&big, &small}, std::pair{&small, &big},
                                      std::pair{&big, &none}, std::pair{&none, &big}}) {
    // A new record for each pair keeps the pairs independent; within a pair, the second capture
    // must replace whatever the first one left.
    LayoutConfig reused;
    capture_layout_into(reused, *first);
    capture_layout_into(reused, *second);
    EXPECT_EQ(reused, capture_layout(*second));
  }
}

}  // namespace
}  // namespace vexo
