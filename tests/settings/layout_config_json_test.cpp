// Stored form of the working layout and its tabs: the defaults of an empty record, the legacy
// theme that is read and never written, the exact compact text, the refusals that void a
// layout, and a rich layout (ten tabs, every plot kind, every member record with values off
// their defaults) that reads back equal and writes back byte for byte, checked by Python's
// json as an independent reader and against a layout Python wrote.

#include "settings/layout_config_json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "json/error_cases.h"
#include "testing/python_check.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

Result<LayoutConfig> lcj_read(std::string_view doc) {
  return read_layout_document(doc);
}

std::string lcj_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// [SECTION] The rich layout

CurveConfig lcj_curve(int seed) {
  CurveConfig c;
  c.channel = "Canal " + std::to_string(seed) + " « é »";
  c.color = {static_cast<std::uint8_t>(seed * 37 % 256), 128, 255,
             static_cast<std::uint8_t>(200 - seed)};
  c.filter = seed % 2 ? Filter{FilterLowPass{2.5 + seed}} : Filter{FilterMovingAverage{40.0}};
  c.y_mode = seed % 3 ? CurveYMode{CurveYModeFixed{-1.5, 250.0 + seed}}
                      : CurveYMode{CurveYModeAutoVisible{}};
  c.hidden = seed % 2 == 0;
  c.shift_x = -0.125 * seed;
  c.ref_lines = {RefLineMin{}, RefLineMax{}, RefLineAvg{}, RefLineCustom{12.5 + seed}};
  c.area = static_cast<std::uint64_t>(seed % 3 + 1);
  c.man_top = 0.25f;
  c.man_bottom = 0.75f;
  c.best_fit = static_cast<std::uint64_t>(seed % 4 + 1);
  c.x_axis = static_cast<std::uint64_t>(seed % 2 + 1);
  return c;
}

// A window of the given kind with every member off its default.
WindowConfig lcj_window(PlotKind kind, int seed) {
  WindowConfig w;
  w.title = "Fenêtre \"" + std::to_string(seed) + "\"\t\\";
  const YLayout layouts[] = {YLayoutSharedAutoVisible{}, YLayoutSharedFixed{-2.0, 1e16},
                             YLayoutOverlay{}, YLayoutLanes{}, YLayoutManual{}};
  w.y_layout = layouts[seed % 5];
  w.curves = {lcj_curve(seed), lcj_curve(seed + 1)};
  w.kind = kind;
  w.rect = StoredRect{0.125f, 0.25f, 0.5f, 0.375f + 0.01f * static_cast<float>(seed)};
  w.cursor_mode = static_cast<CursorMode>(seed % 4 + 1);
  w.value_mode = static_cast<ValueMode>(seed % 2 + 1);
  w.step_ms = 0.000001 * seed + 2.5;
  w.snap_auto = true;
  w.show_minmax = true;
  w.linked = false;
  w.x_dist = true;
  w.x_axis = XAxisMode::Distance;
  w.delta_rezero = false;
  w.lap_bands = false;
  w.corner_cfg = CornerConfig{100.0 + seed, 20.0, 5.5};
  w.seg_mode = static_cast<SegMode>(seed % 3);
  w.seg_step_m = 12.5;
  w.keep_pct = 80.0 - seed;
  w.area_heights = {1.0f, 0.55f, 2.0f};
  w.fx3d = true;
  w.fx3d_yaw = -0.25f;
  w.fx3d_pitch = 0.1f;
  w.fx3d_zoom = 1.5f;
  w.xy_mode = static_cast<XyMode>(seed % 2 + 1);
  w.xy_points = true;
  w.xy_marker = static_cast<XyMarker>(seed % 5 + 1);
  w.xy_point_radius = 3.5f;
  w.xy_point_filled = false;
  w.xy_x_curves = {lcj_curve(seed + 7)};
  w.table_hz = 12345.678;
  w.hist_bins = 64;
  w.hist_percent = false;
  w.hist_overlay = true;
  w.hist_follow = false;
  w.psd_nfft = 4096;
  w.psd_db = false;
  w.psd_window = static_cast<PsdWindow>(seed % 2 + 1);
  w.psd_follow = false;
  w.rain_nfft = 512;
  w.rain_db = 60.5f;
  w.rain_follow = false;
  w.gg_follow = false;
  w.gg_max = 2.5;
  w.trend_stat = static_cast<TrendStat>(seed % 3 + 1);
  w.bars_follow = false;
  w.xyz_yaw = 1.25f;
  w.xyz_pitch = -0.42f;
  w.xyz_zoom = 0.8f;
  w.xyz_persp = true;
  w.xyz_connect = true;
  w.xyz_follow = false;
  return w;
}

TabConfig lcj_tab(int index) {
  TabConfig t;
  t.name = index == 3 ? "" : "Panneau " + std::to_string(index + 1);
  for (int k = index; k < kPlotKindCount; k += 10) {
    t.windows.push_back(lcj_window(static_cast<PlotKind>(k), index * 10 + k));
  }
  if (index % 2 == 0) {
    t.map_open = true;
    t.map_rect = StoredRect{0.5f, 0.0f, 0.5f, 0.5f};
    t.map_lat = "GPS Lat";
    t.map_lng = "GPS Lon";
    t.map_gps_manual = true;
    t.map_car = false;
    t.map_slip = "Dérive";
    t.map_slip_sign = -1.0;
    t.map_color = "Vitesse";
    t.map_color_auto = false;
    t.map_color_lo = 20.0;
    t.map_color_hi = 180.0;
    t.map_corners = true;
    t.map_corner_cfg = CornerConfig{90.0, 30.0, 10.0};
    t.map_background = static_cast<MapBackground>(index / 2 % 3);
  }
  return t;
}

InputRef lcj_input(std::string name, double mult) {
  return InputRef{std::move(name), mult};
}

LayoutConfig lcj_rich_layout() {
  LayoutConfig l;
  for (int i = 0; i < 10; ++i) l.tabs.push_back(lcj_tab(i));
  l.active_tab = 3;
  l.mode = WindowArrangement::Floating;
  l.lang = Lang::En;
  FusionConfig f;
  f.mode = FusionMode::MonoAntenna;
  f.ax = lcj_input("Accel X", 9.81);
  f.ay = lcj_input("Accel Y", -9.81);
  f.az = InputRef{std::nullopt, 1.0};
  f.wx = lcj_input("Gyro X", 0.017453292519943295);
  f.wy = lcj_input("Gyro Y", 0.5);
  f.wz = lcj_input("Gyro Z", -1.0);
  f.gps_lat = lcj_input("Lat", 2.0);
  f.gps_lon = lcj_input("Lon", 3.0);
  f.gps_alt = lcj_input("Alt", 4.0);
  f.gps_speed = lcj_input("Speed", 1.0 / 3.6);
  f.gps_course = lcj_input("Course", 5.0);
  f.lever = {0.5, -0.25, 1e-7};
  f.gyro_noise = 0.03;
  f.accel_noise = 0.25;
  f.gyro_bias_std = 0.001;
  f.gyro_bias_tau = 1800.0;
  f.accel_bias_std = 0.03;
  f.accel_bias_tau = 1200.0;
  f.scale_std = 0.002;
  f.scale_tau = 600.0;
  f.gnss_horiz_std = 2.0;
  f.gnss_vert_std = 4.0;
  f.gps_exact = false;
  f.gnss_vel_std = 0.4;
  f.init_speed_gate = 2.0;
  f.comp_kinematic = false;
  f.accel_gate = 0.2;
  f.accel_filter = FilterLowPass{10.0};
  f.gyro_filter = FilterMovingAverage{20.0};
  f.mono.sigma_acc = 0.1;
  f.mono.straight_recal = false;
  f.mono.roll_gyro_only = false;
  f.mono.gate_chi2 = 16.0;
  l.fusion = f;
  l.vehicle = VehicleConfig{"Clio « Cup »", 1100.0, 2.58, 1.5, 0.45, 60.0, 1.4};
  VideoConfig v;
  v.path = "/vidéos/tour \"1\".mp4";
  v.spherical = true;
  v.offset_s = -1.25;
  v.epoch_utc = 1.7e9;
  v.open = true;
  v.views = {VideoViewConfig{10.0f, -5.0f, 90.0f}, VideoViewConfig{180.0f, 0.0f, 120.0f}};
  v.duration_s = 654.5;
  v.linked = false;
  v.quality = DecodeQuality::Smooth;
  v.level = true;
  v.mount_deg = -12.5f;
  v.lane_detail = LaneDetail::Light;
  v.angle_locked = true;
  l.video = v;
  l.channel_cals = {ChannelCalConfig{"T eau", 0.1, -40.0, "°C"},
                    ChannelCalConfig{"P huile", 2.0, 0.0, ""}};
  l.channel_filters = {ChannelFilterConfig{"Accel X", FilterLowPass{5.0}},
                       ChannelFilterConfig{"Accel Y", FilterNone{}}};
  l.virtual_channels = {VirtualChannelConfig{"Somme", "[a] + [b]"},
                        VirtualChannelConfig{"Ratio]", "[x] / 2"}};
  l.laps.manual = {12.5, 97.25};
  l.laps.trigger = TriggerConfig{"Balise", 2.5, TriggerEdge::Both};
  l.laps.gate = GateConfig{{50.4372, 5.9714}, {50.4375, 5.9719}};
  l.laps.min_lap_s = 30.0;
  l.laps.lap0 = Lap0Config{3.0, 10.0};
  l.channel_sort_az = true;
  l.minimap = MinimapConfig{true, true, std::array<float, 4>{10.0f, 20.0f, 300.0f, 200.0f}};
  AnalyseurConfig a;
  a.open = true;
  a.mode = AnalyseurMode::Rainfall;
  a.nfft = 4096;
  a.duree_s = 20.0;
  a.plage_db = 70.5f;
  a.pics_min = 40.0;
  a.pics_max = 400.0;
  a.saut_max_pct = 15.0;
  a.estimer_regime = true;
  a.cylindres = 6;
  l.analyseur_son = a;
  l.pins = {"Vitesse", "Régime", ""};
  l.aliases = {
      AliasConfig{"Speed",
                  {AliasCandidate{"Vitesse", 1.0, 0.0}, AliasCandidate{"GPS Speed", 3.6, -0.5}}},
      AliasConfig{"Empty", {}}};
  l.glossary = {GlossaryEntry{"Vitesse", "  vitesse GPS, km/h "},
                GlossaryEntry{"Régime", "tr/min\nmoteur"}};
  l.windows = {lcj_window(PlotKind::Gauge, 99)};
  l.map_open = true;
  return l;
}

// [SECTION] Tests

TEST(LayoutConfigJson, EmptyFormsGiveTheDefaultLayout) {
  for (std::string_view doc : {"{}", "[]", " \r\n\t{ \"future\": [{\"a\": [[], {}]}] }\n  "}) {
    auto l = lcj_read(doc);
    ASSERT_TRUE(l.ok()) << doc << ": " << l.error();
    EXPECT_TRUE(l->tabs.empty());
    EXPECT_EQ(l->active_tab, 0u);
    EXPECT_EQ(l->mode, WindowArrangement::Tiles);
    EXPECT_EQ(l->lang, Lang::Fr);
    EXPECT_FALSE(l->theme || l->fusion || l->vehicle || l->video || l->minimap || l->analyseur_son);
    EXPECT_TRUE(l->maptiler_key.empty());
    EXPECT_TRUE(l->laps.manual.empty());
    EXPECT_FALSE(l->laps.trigger || l->laps.gate || l->laps.lap0);
    EXPECT_EQ(l->laps.min_lap_s, 5.0);
    EXPECT_FALSE(l->channel_sort_az || l->map_open);
    EXPECT_TRUE(l->pins.empty() && l->aliases.empty() && l->glossary.empty() &&
                l->windows.empty() && l->channel_cals.empty() && l->channel_filters.empty() &&
                l->virtual_channels.empty());
    EXPECT_EQ(*l, LayoutConfig{});
  }
}

TEST(LayoutConfigJson, CompactTextOfTheDefaultLayout) {
  EXPECT_EQ(write_layout_config_compact(LayoutConfig{}),
            R"({"tabs":[],"active_tab":0,"mode":"Tiles","lang":"Fr","fusion":null,)"
            R"("vehicle":null,"video":null,"channel_cals":[],"channel_filters":[],)"
            R"("virtual_channels":[],"maptiler_key":"","laps":{"manual":[],"trigger":null,)"
            R"("gate":null,"min_lap_s":5.0,"lap0":null},"channel_sort_az":false,)"
            R"("minimap":null,"analyseur_son":null,"pins":[],"aliases":[],"glossary":[],)"
            R"("windows":[],"map_open":false})");
  LayoutConfig one_tab;
  one_tab.tabs.emplace_back();
  const std::string expected_start =
      "{\n"
      "  \"tabs\": [\n"
      "    {\n"
      "      \"name\": \"\",\n"
      "      \"windows\": [],\n"
      "      \"map_open\": false,\n"
      "      \"map_rect\": null,\n"
      "      \"map_lat\": null,\n"
      "      \"map_lng\": null,\n"
      "      \"map_gps_manual\": false,\n"
      "      \"map_car\": true,\n"
      "      \"map_slip\": null,\n"
      "      \"map_slip_sign\": null,\n"
      "      \"map_color\": null,\n"
      "      \"map_color_auto\": null,\n"
      "      \"map_color_lo\": null,\n"
      "      \"map_color_hi\": null,\n"
      "      \"map_corners\": null,\n"
      "      \"map_corner_cfg\": null,\n"
      "      \"map_background\": null\n"
      "    }\n"
      "  ],\n"
      "  \"active_tab\": 0,\n"
      "  \"mode\": \"Tiles\",\n";
  EXPECT_EQ(write_layout_config_pretty(one_tab).substr(0, expected_start.size()), expected_start);
}

TEST(LayoutConfigJson, LegacyThemeIsReadAndNeverWritten) {
  auto l = lcj_read(R"({"theme":"Night","lang":"En"})");
  ASSERT_TRUE(l.ok()) << l.error();
  EXPECT_EQ(l->theme, "Night");
  EXPECT_EQ(l->lang, Lang::En);
  for (const std::string& text :
       {write_layout_config_compact(*l), write_layout_config_pretty(*l)}) {
    EXPECT_EQ(text.find("theme"), std::string::npos) << text;
    auto back = lcj_read(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_FALSE(back->theme);
  }
  auto any_text = lcj_read(R"(["Dark"])");
  EXPECT_FALSE(any_text.ok()) << "the first element is the tab list";
  auto array_form = lcj_read(R"([[], 0, "Tiles", "Fr", "Dark"])");
  ASSERT_TRUE(array_form.ok()) << array_form.error();
  EXPECT_EQ(array_form->theme, "Dark");
}

// The key lives in the user's protected store; a layout file never carries it.
TEST(LayoutConfigJson, MapTilerKeyIsReadButAlwaysWrittenEmpty) {
  auto l = lcj_read(R"({"maptiler_key":"abc123"})");
  ASSERT_TRUE(l.ok()) << l.error();
  EXPECT_EQ(l->maptiler_key, "abc123");
  for (const std::string& text :
       {write_layout_config_compact(*l), write_layout_config_pretty(*l)}) {
    EXPECT_EQ(text.find("abc123"), std::string::npos) << text;
  }
  EXPECT_NE(write_layout_config_compact(*l).find(R"("maptiler_key":"",)"), std::string::npos);
}

TEST(LayoutConfigJson, TabsAndVariantForms) {
  auto l = lcj_read(
      R"({"tabs":[{},[],{"name":"B","map_background":null,"map_rect":null,"map_corners":null},)"
      R"({"map_background":"Aucun","map_color_auto":true,"map_slip_sign":-1}],)"
      R"("mode":{"Floating":null},"active_tab":7})");
  ASSERT_TRUE(l.ok()) << l.error();
  ASSERT_EQ(l->tabs.size(), 4u);
  EXPECT_EQ(l->tabs[0], TabConfig{});
  EXPECT_TRUE(l->tabs[0].map_car);
  EXPECT_TRUE(l->tabs[0].name.empty() && l->tabs[0].windows.empty() && !l->tabs[0].map_open);
  EXPECT_EQ(l->tabs[1], TabConfig{});
  EXPECT_EQ(l->tabs[2].name, "B");
  EXPECT_FALSE(l->tabs[2].map_background || l->tabs[2].map_rect || l->tabs[2].map_corners);
  EXPECT_EQ(l->tabs[3].map_background, MapBackground::Aucun);
  EXPECT_EQ(l->tabs[3].map_color_auto, true);
  EXPECT_EQ(l->tabs[3].map_slip_sign, -1.0);
  EXPECT_EQ(l->mode, WindowArrangement::Floating);
  EXPECT_EQ(l->active_tab, 7u) << "kept as read; the application clamps it";
  auto floating = lcj_read(R"({"mode":"Floating"})");
  ASSERT_TRUE(floating.ok());
  EXPECT_EQ(floating->mode, WindowArrangement::Floating);
  // An array of one element: the panels, every later member at its default.
  auto panels = lcj_read(R"([[{"name":"P"}]])");
  ASSERT_TRUE(panels.ok()) << panels.error();
  ASSERT_EQ(panels->tabs.size(), 1u);
  EXPECT_EQ(panels->tabs[0].name, "P");
  EXPECT_EQ(panels->mode, WindowArrangement::Tiles);
}

TEST(LayoutConfigJson, NullOptionalsAndCaseVariantKeysReadAsAbsent) {
  auto l = lcj_read(
      R"({"theme":null,"fusion":null,"vehicle":null,"video":null,"minimap":null,)"
      R"("analyseur_son":null,"Mode":"Floating","TABS":7,"tabs":[{"map_rect":null,)"
      R"("map_lat":null,"map_lng":null,"map_slip":null,"map_slip_sign":null,"map_color":null,)"
      R"("map_color_auto":null,"map_color_lo":null,"map_color_hi":null,"map_corners":null,)"
      R"("map_corner_cfg":null,"map_background":null,"Map_Car":false}]})");
  ASSERT_TRUE(l.ok()) << l.error();
  LayoutConfig expected;
  expected.tabs.emplace_back();
  EXPECT_EQ(*l, expected);
  // The largest count reads; one more is refused.
  auto largest = lcj_read(R"({"active_tab":18446744073709551615})");
  ASSERT_TRUE(largest.ok()) << largest.error();
  EXPECT_EQ(largest->active_tab, 18446744073709551615u);
  EXPECT_FALSE(lcj_read(R"({"active_tab":18446744073709551616})").ok());
}

TEST(LayoutConfigJson, RefusalsVoidTheWholeLayout) {
  json::expect_read_errors(
      read_layout_config,
      {
          {R"({"mode":null})", "expected value at line 1 column 9"},
          {R"({"mode":"floating"})",
           "unknown variant `floating`, expected `Floating` or `Tiles` at line 1 column 18"},
          {R"({"lang":"fr"})", "unknown variant `fr`, expected `Fr` or `En` at line 1 column 12"},
          {R"({"active_tab":1.0})",
           "invalid type: floating point `1.0`, expected u64 at line 1 column 17"},
          {R"({"active_tab":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 16"},
          {R"({"active_tab":"1"})", "invalid type: string \"1\", expected u64 at line 1 column 17"},
          {R"({"active_tab":null})", "invalid type: null, expected u64 at line 1 column 18"},
          {R"({"maptiler_key":null})", "invalid type: null, expected a string at line 1 column 20"},
          {R"({"channel_sort_az":null})",
           "invalid type: null, expected a boolean at line 1 column 23"},
          {R"({"map_open":0})",
           "invalid type: integer `0`, expected a boolean at line 1 column 13"},
          {R"({"tabs":null})", "invalid type: null, expected a sequence at line 1 column 12"},
          {R"({"pins":null})", "invalid type: null, expected a sequence at line 1 column 12"},
          {R"({"pins":["a",1]})",
           "invalid type: integer `1`, expected a string at line 1 column 14"},
          {R"({"laps":null})", "invalid type: null, expected struct LapConfig at line 1 column 12"},
          {R"({"tabs":[{"name":null}]})",
           "invalid type: null, expected a string at line 1 column 21"},
          {R"({"tabs":[{"map_car":null}]})",
           "invalid type: null, expected a boolean at line 1 column 24"},
          {R"({"tabs":[{"map_rect":[0,0,1]}]})",
           "invalid length 3, expected an array of length 4 at line 1 column 28"},
          {R"({"tabs":[{"map_rect":[0,0,1,1,1]}]})", "trailing characters at line 1 column 31"},
          {R"({"tabs":[{"map_background":"aucun"}]})",
           "unknown variant `aucun`, expected one of `Plan`, `Satellite`, `Aucun` at line 1 "
           "column 34"},
          {R"({"tabs":[{"map_corner_cfg":{"r_enter":1}}]})",
           "missing field `min_angle_deg` at line 1 column 40"},
          {R"({"tabs":[{"windows":[{"title":"T","curves":[]}]}]})",
           "missing field `y_layout` at line 1 column 46"},
          {R"({"theme":"Dark","theme":"Dark"})", "duplicate field `theme` at line 1 column 24"},
          {R"({"fusion":null,"fusion":null})", "duplicate field `fusion` at line 1 column 24"},
          {R"({"tabs":[{"map_rect":null,"map_rect":null}]})",
           "duplicate field `map_rect` at line 1 column 37"},
          {R"({"tabs":[{},]})", "trailing comma at line 1 column 13"},
          {R"({"future":[{"a":1},{"b":[1,2]},]})", "trailing comma at line 1 column 32"},
          {R"({} {})", "trailing characters at line 1 column 4"},
          {R"("layout")",
           "invalid type: string \"layout\", expected struct LayoutConfig at line 1 column 8"},
          {R"({"tabs":["P"]})",
           "invalid type: string \"P\", expected struct TabConfig at line 1 column 12"},
      });
  std::string layout22 =
      "[[],0,\"Tiles\",\"Fr\",null,null,null,null,[],[],[],\"\",{},false,null,"
      "null,[],[],[],[],false";
  EXPECT_TRUE(lcj_read(layout22 + "]").ok()) << "21 elements";
  auto too_long = lcj_read(layout22 + ",false]");
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().substr(0, 19), "trailing characters");
  const std::string tab17 =
      R"(["",[],false,null,null,null,false,true,null,null,null,null,null,null,null,null,null)";
  EXPECT_TRUE(lcj_read("[[" + tab17 + "]]]").ok()) << "17 elements";
  EXPECT_FALSE(lcj_read("[[" + tab17 + ",null]]]").ok()) << "18 elements";
}

TEST(LayoutConfigJson, OneBadWindowInTheSecondTabVoidsTheFirstToo) {
  const std::string good = R"({"title":"A","y_layout":"Lanes","curves":[]})";
  const std::string bad = R"({"title":"B","y_layout":"Lanes","curves":[{"channel":"v"}]})";
  auto ok = lcj_read(R"({"tabs":[{"windows":[)" + good + R"(]},{"windows":[)" + good + "]}]}");
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok->tabs.size(), 2u);
  auto refused = lcj_read(R"({"tabs":[{"windows":[)" + good + R"(]},{"windows":[)" + bad + "]}]}");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("missing field `color`"), std::string::npos) << refused.error();
}

TEST(LayoutConfigJson, UnknownKeysNestUpToTheReaderLimit) {
  // The layout object is level 1; the ignored value adds 126 levels of arrays.
  const auto nested = [](int depth) {
    return R"({"active_tab":2,"future":)" + std::string(depth, '[') + std::string(depth, ']') +
           R"(,"map_open":true})";
  };
  auto deep = lcj_read(nested(126));
  ASSERT_TRUE(deep.ok()) << deep.error();
  EXPECT_EQ(deep->active_tab, 2u);
  EXPECT_TRUE(deep->map_open);
  auto too_deep = lcj_read(nested(127));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error().substr(0, 25), "recursion limit exceeded ");
}

TEST(LayoutConfigJson, RichLayoutReadsBackEqualAndWritesBackByteForByte) {
  const LayoutConfig rich = lcj_rich_layout();
  std::set<PlotKind> kinds;
  for (const auto& t : rich.tabs) {
    for (const auto& w : t.windows) kinds.insert(w.kind);
  }
  ASSERT_EQ(kinds.size(), 16u);
  ASSERT_EQ(rich.tabs.size(), 10u);
  for (const std::string& text :
       {write_layout_config_compact(rich), write_layout_config_pretty(rich)}) {
    auto back = lcj_read(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_TRUE(*back == rich);
    EXPECT_EQ(write_layout_config_compact(*back), write_layout_config_compact(rich));
    EXPECT_EQ(write_layout_config_pretty(*back), write_layout_config_pretty(rich));
  }
  const std::string compact = write_layout_config_compact(rich);
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  EXPECT_EQ(compact.substr(compact.size() - 17), R"(,"map_open":true})");
  const std::string pretty = write_layout_config_pretty(rich);
  EXPECT_EQ(pretty.substr(pretty.size() - 21), "\n  \"map_open\": true\n}");
}

TEST(LayoutConfigJson, PythonSeesEveryRecordInDeclaredOrderWithoutRepeats) {
  TempDir dir("vexo_layout_json");
  const LayoutConfig rich = lcj_rich_layout();
  for (const auto& [name, text] : {std::pair{"compact.json", write_layout_config_compact(rich)},
                                   std::pair{"pretty.json", write_layout_config_pretty(rich)}}) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(testing::run_python_check("layout_rich.py", path),
              "tabs 10\nkinds 16\nwindows 17\ncurves 51\n")
        << name;
  }
}

TEST(LayoutConfigJson, LayoutWrittenByPythonWritesBackByteForByte) {
  const std::string python = lcj_file_text(VEXO_FIXTURES_DIR "/layout_rich/python_layout.json");
  ASSERT_FALSE(python.empty());
  auto l = lcj_read(python);
  ASSERT_TRUE(l.ok()) << l.error();
  ASSERT_EQ(l->tabs.size(), 3u);
  EXPECT_EQ(l->tabs[0].map_background, MapBackground::Aucun);
  EXPECT_EQ(l->tabs[0].windows[0].y_layout, (YLayout{YLayoutSharedFixed{0.0, 100.0}}));
  EXPECT_EQ(l->tabs[1].windows.back().kind, PlotKind::Trend);
  EXPECT_EQ(write_layout_config_pretty(*l), python);
}

}  // namespace
}  // namespace vexo
