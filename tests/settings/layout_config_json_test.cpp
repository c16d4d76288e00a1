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
#include "settings/golden_records_support.h"
#include "testing/python_check.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Drives the layout's JSON reader and its compact and pretty writers against literal texts,
// against each other and against Python. Most tests read through this one call and look at the
// value or the error text. The lcj_ builders nest, a curve in a window, a window in a tab, the
// tabs in lcj_rich_layout, and that one layout feeds the round trip, the kept window texts and the
// Python check. Adding a window or a curve to a builder therefore changes the counts those tests
// assert.
Result<LayoutConfig> lcj_read(std::string_view doc) {
  return read_layout_document(doc);
}

// Binary mode keeps line endings as they are on disk, which a byte-for-byte comparison needs. A
// file that cannot be opened gives an empty string and no error, so the caller has to check for
// emptiness.
std::string lcj_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// [SECTION] The rich layout

CurveConfig lcj_curve(int seed) {
  // The enumerations come from the shared golden curve; only the channel name is replaced. Its
  // spaces, guillemets and accent put multi-byte UTF-8 into every curve, and the seed keeps the
  // names of neighbouring curves apart.
  CurveConfig c = golden::curve(seed);
  c.channel = "Canal " + std::to_string(seed) + " « é »";
  return c;
}

// A window of the given kind with every member off its default.
WindowConfig lcj_window(PlotKind kind, int seed) {
  // The seed picks the enumeration variants while the kind is set apart from it, so the caller
  // decides which plot kinds appear. The title holds a quote, a tab and a backslash, three
  // characters that JSON must escape. Each window carries three curves, two in curves and one in
  // xy_x_curves, which is where the 51 curves of the Python check come from (17 windows times 3).
  WindowConfig w = golden::window(seed);
  w.title = "Fenêtre \"" + std::to_string(seed) + "\"\t\\";
  w.kind = kind;
  w.curves = {lcj_curve(seed), lcj_curve(seed + 1)};
  w.xy_x_curves = {lcj_curve(seed + 7)};
  // The Python checker knows the shared fixed scale by its two bounds only.
  if (auto* fixed = std::get_if<YLayoutSharedFixed>(&w.y_layout)) fixed->fitted = false;
  return w;
}

// Spreads the sixteen plot kinds over ten tabs without repeating one. Tab 3 has an empty name, so
// that case goes through the round trip too.
TabConfig lcj_tab(int index) {
  TabConfig t;
  t.name = index == 3 ? "" : "Panneau " + std::to_string(index + 1);
  // Steps by ten from the tab's own index: tab 2 gets kinds 2 and 12, with seeds 22 and 32, while
  // tab 7 gets kind 7 alone because 17 is past the last kind. Tabs 0 to 5 hold two windows and
  // tabs 6 to 9 one, 16 in all.
  for (int k = index; k < kPlotKindCount; k += 10) {
    t.windows.push_back(lcj_window(static_cast<PlotKind>(k), index * 10 + k));
  }
  // Even tabs get a filled map, with the background index running from 0 to 4; odd tabs keep the
  // default map, so both the null and the set forms of the map members are written.
  if (index % 2 == 0) golden::open_map(t, index / 2);
  return t;
}

// Theme and maptiler_key stay unset here on purpose of the round trip: the first is never written
// and the second is written empty, so a value in either would make the layout read back different.
// The session file is left out as well, because it would follow map_open and break the checks on
// the last characters of the text.
LayoutConfig lcj_rich_layout() {
  LayoutConfig l;
  for (int i = 0; i < 10; ++i) l.tabs.push_back(lcj_tab(i));
  l.active_tab = 3;
  l.mode = WindowArrangement::Floating;
  l.lang = Lang::En;
  l.fusion = golden::fusion();
  l.fusion->az = InputRef{std::nullopt, 1.0};  // an input left unchosen
  l.vehicle = VehicleConfig{"Clio « Cup »", 1100.0, 2.58, 1.5, 0.45, 60.0, 1.4};
  l.video = golden::video();
  l.channel_cals = {ChannelCalConfig{"T eau", 0.1, -40.0, "°C"},
                    ChannelCalConfig{"P huile", 2.0, 0.0, ""}};
  l.channel_filters = {ChannelFilterConfig{"Accel X", FilterLowPass{5.0}},
                       ChannelFilterConfig{"Accel Y", FilterNone{}}};
  // The closing bracket in the second name matters because expressions put channel names between
  // brackets; the record must store it unchanged.
  l.virtual_channels = {VirtualChannelConfig{"Somme", "[a] + [b]"},
                        VirtualChannelConfig{"Ratio]", "[x] / 2"}};
  l.laps = golden::laps();
  l.channel_sort_az = true;
  l.minimap = MinimapConfig{true, true, std::array<float, 4>{10.0f, 20.0f, 300.0f, 200.0f}};
  l.analyseur_son = golden::analyseur();
  // The empty pin, the alias without candidates and, below, the glossary text with outer spaces
  // and a line break are edge values that must come back untouched, neither trimmed nor dropped.
  l.pins = {"Vitesse", "Régime", ""};
  l.aliases = {
      AliasConfig{"Speed",
                  {AliasCandidate{"Vitesse", 1.0, 0.0}, AliasCandidate{"GPS Speed", 3.6, -0.5}}},
      AliasConfig{"Empty", {}}};
  l.glossary = {GlossaryEntry{"Vitesse", "  vitesse GPS, km/h "},
                GlossaryEntry{"Régime", "tr/min\nmoteur"}};
  // This window sits in the layout's own list, outside the tabs. It is the seventeenth window
  // Python counts, and it repeats a kind the tabs already show, so the number of kinds stays 16.
  l.windows = {lcj_window(PlotKind::Gauge, 99)};
  l.map_open = true;
  return l;
}

// [SECTION] Tests

TEST(LayoutConfigJson, EmptyFormsGiveTheDefaultLayout) {
  // An empty array is the positional form with no element given, so every member falls back to its
  // default just as with an empty object. The third text adds an unknown key with nested content
  // and mixed white space around the document.
  for (std::string_view doc : {"{}", "[]", " \r\n\t{ \"future\": [{\"a\": [[], {}]}] }\n  "}) {
    auto l = lcj_read(doc);
    // ASSERT leaves the test here when the read failed, before the lines below look into a result
    // that holds no layout.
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
    // Comparing the whole record also covers members that have no line of their own above, such as
    // session_file.
    EXPECT_EQ(*l, LayoutConfig{});
  }
}

// The file a layout was saved with follows the older members, and only once it is known:
// a layout without it keeps the text it always had.
TEST(LayoutConfigJson, SessionFileComesLastAndOnlyWhenKnown) {
  LayoutConfig l;
  l.session_file = "/runs/séance 1.ld";
  const std::string compact = write_layout_config_compact(l);
  EXPECT_TRUE(compact.ends_with(R"("map_open":false,"session_file":"/runs/séance 1.ld"})"))
      << compact;
  for (const std::string& text : {compact, write_layout_config_pretty(l)}) {
    auto back = lcj_read(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, l);
  }
  // An explicit null counts as no session file, while a value of another type refuses the
  // document.
  auto null_file = lcj_read(R"({"session_file":null})");
  ASSERT_TRUE(null_file.ok());
  EXPECT_FALSE(null_file->session_file);
  EXPECT_FALSE(lcj_read(R"({"session_file":3})").ok());
}

TEST(LayoutConfigJson, CompactTextOfTheDefaultLayout) {
  // Pins the member order, the null written for an unset optional record and the ".0" kept on a
  // whole floating-point value (min_lap_s is 5.0, but the integer active_tab is 0). The theme has
  // no key at all, whereas maptiler_key keeps its key with an empty value.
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
  // Only the beginning is compared, up to the mode: that covers the two-space indentation, the
  // empty list kept on one line and the seventeen members of a default tab. The later members are
  // pinned by the compact text above.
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
  // The array form is positional and its first place belongs to the tabs, so a lone string is
  // refused there instead of being taken for a theme.
  auto any_text = lcj_read(R"(["Dark"])");
  EXPECT_FALSE(any_text.ok()) << "the first element is the tab list";
  // The theme keeps the fifth place of the array form even though the writers skip it. Removing it
  // from the reader would shift fusion and everything after it by one place in the arrays already
  // accepted.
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
  // The key itself stays in the text with an empty value; only its content is withheld.
  EXPECT_NE(write_layout_config_compact(*l).find(R"("maptiler_key":"",)"), std::string::npos);
}

TEST(LayoutConfigJson, TabsAndVariantForms) {
  // An empty object and an empty array both give a default tab. An enumeration value is accepted
  // as a plain string or as an object with the variant for key and null for value, as the mode
  // shows, and the integer -1 is read into the floating-point slip sign.
  auto l = lcj_read(
      R"({"tabs":[{},[],{"name":"B","map_background":null,"map_rect":null,"map_corners":null},)"
      R"({"map_background":"Aucun","map_color_auto":true,"map_slip_sign":-1}],)"
      R"("mode":{"Floating":null},"active_tab":7})");
  ASSERT_TRUE(l.ok()) << l.error();
  ASSERT_EQ(l->tabs.size(), 4u);
  EXPECT_EQ(l->tabs[0], TabConfig{});
  EXPECT_TRUE(l->tabs[0].map.map_car);
  EXPECT_TRUE(l->tabs[0].name.empty() && l->tabs[0].windows.empty() && !l->tabs[0].map_open);
  EXPECT_EQ(l->tabs[1], TabConfig{});
  EXPECT_EQ(l->tabs[2].name, "B");
  EXPECT_FALSE(l->tabs[2].map.map_background || l->tabs[2].map.map_rect ||
               l->tabs[2].map.map_corners);
  EXPECT_EQ(l->tabs[3].map.map_background, MapBackground::Aucun);
  EXPECT_EQ(l->tabs[3].map.map_color_auto, true);
  EXPECT_EQ(l->tabs[3].map.map_slip_sign, -1.0);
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
  // Keys match by exact case. "Mode", "TABS" and "Map_Car" are therefore unknown and skipped: had
  // "TABS" been taken for the tabs, its value 7 would have refused the document, and "Map_Car"
  // would have turned off a member that is on by default.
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
  // Each row pairs a document with its full message, position included. A value of the wrong type
  // is reported at its last character: in {"active_tab":1.0} the number fills columns 15 to 17,
  // hence column 17. A missing field is reported at the closing brace of its object, and a
  // duplicate at the colon after the repeated key. A fixed-size array that is too short fails at
  // its closing bracket, one that is too long at the first extra element.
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
  // The text is left unclosed and already holds 21 elements, tabs to map_open with the theme
  // counted. Closing it there is valid because the session file, the 22nd place, may be absent.
  // Adding null and false makes 23, and the last one is refused as trailing characters.
  std::string layout22 =
      "[[],0,\"Tiles\",\"Fr\",null,null,null,null,[],[],[],\"\",{},false,null,"
      "null,[],[],[],[],false";
  EXPECT_TRUE(lcj_read(layout22 + "]").ok()) << "21 elements";
  auto with_file = lcj_read(layout22 + ",\"/runs/a.ld\"]");
  ASSERT_TRUE(with_file.ok()) << "22 elements, the last the session file";
  EXPECT_EQ(with_file->session_file, "/runs/a.ld");
  auto too_long = lcj_read(layout22 + ",null,false]");
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().substr(0, 19), "trailing characters");
  // The text opens the tab's own bracket but does not close it. The "[[" put before it opens the
  // layout and its tab list, and the "]]]" after it closes tab, list and layout in that order.
  const std::string tab17 =
      R"(["",[],false,null,null,null,false,true,null,null,null,null,null,null,null,null,null)";
  EXPECT_TRUE(lcj_read("[[" + tab17 + "]]]").ok()) << "17 elements";
  EXPECT_FALSE(lcj_read("[[" + tab17 + ",null]]]").ok()) << "18 elements";
}

// A fusion record that breaks its rules is dropped alone: the tabs around it still apply. A
// record that is not even JSON still voids the file.
TEST(LayoutConfigJson, AnUnreadableFusionRecordCountsAsAbsent) {
  // All four are well-formed JSON that cannot be a fusion record: too few members, a wrong array,
  // a plain string and a repeated key. The reader has to step over the whole value wherever the
  // record failed, which the sort flag placed after it proves by still being read.
  for (const char* fusion : {R"({"mode":"Navigation"})", R"([1,2,3])", R"("Kalman")",
                             R"({"mode":"Navigation","mode":"Orientation"})"}) {
    SCOPED_TRACE(fusion);
    auto l = lcj_read(std::string(R"({"tabs":[{"name":"P"}],"fusion":)") + fusion +
                      R"(,"channel_sort_az":true})");
    ASSERT_TRUE(l.ok()) << l.error();
    EXPECT_FALSE(l->fusion);
    ASSERT_EQ(l->tabs.size(), 1u);
    EXPECT_EQ(l->tabs[0].name, "P");
    EXPECT_TRUE(l->channel_sort_az);
  }
  // Broken syntax inside the record and a text that ends inside it leave no point from which
  // reading could go on, so here the whole document fails.
  EXPECT_FALSE(lcj_read(R"({"fusion":{"mode":},"tabs":[]})").ok());
  EXPECT_FALSE(lcj_read(R"({"fusion":[1,2)").ok());
}

TEST(LayoutConfigJson, OneBadWindowInTheSecondTabVoidsTheFirstToo) {
  // The good window stands in both tabs of the accepted document first, so the refusal that
  // follows can only come from the second window's curve, which has a channel but no color.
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
  // With the layout object that makes 127 levels, the deepest accepted; one more array makes 128
  // and is refused. Members on both sides of the skipped value show that reading resumes right
  // after it.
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
  // Checks the builder before the round trip: if a plot kind were no longer covered, the
  // comparisons below would still pass while testing less.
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
    // Writing again from the layout just read catches a difference in the text that the equality
    // of the records might not show.
    EXPECT_EQ(write_layout_config_compact(*back), write_layout_config_compact(rich));
    EXPECT_EQ(write_layout_config_pretty(*back), write_layout_config_pretty(rich));
  }
  const std::string compact = write_layout_config_compact(rich);
  // The glossary holds a text with a line break, so this also shows that the break is escaped
  // inside strings. The two endings below show that neither form adds a final newline.
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  EXPECT_EQ(compact.substr(compact.size() - 17), R"(,"map_open":true})");
  const std::string pretty = write_layout_config_pretty(rich);
  EXPECT_EQ(pretty.substr(pretty.size() - 21), "\n  \"map_open\": true\n}");
}

// The kept texts of unchanged windows are spliced in; whatever changed between two writes,
// the text must be the one a full write gives.
TEST(LayoutConfigJson, KeptWindowTextsGiveTheFullTextAfterEachChange) {
  using Change = void (*)(LayoutConfig&);
  // The steps run in order on the same layout and their changes add up, so each index relies on
  // the steps before it. Removing a window or a tab moves the later ones down, which would expose
  // a kept text that is matched by position alone.
  const struct {
    const char* what;
    Change change;
  } steps[] = {
      {"nothing", [](LayoutConfig&) {}},
      {"one curve's channel",
       [](LayoutConfig& l) { l.tabs[2].windows[1].curves[0].channel += "x"; }},
      {"one kind's setting",
       [](LayoutConfig& l) {
         l.tabs[0].windows[0].settings.xyz.xyz_connect =
             !l.tabs[0].windows[0].settings.xyz.xyz_connect;
       }},
      {"a rectangle",
       [](LayoutConfig& l) {
         // Changes a member of the window while its curves and settings stay the same; the kept
         // text must still be renewed.
         l.tabs[1].windows[0].rect = StoredRect{0, 0, 1, 1};
       }},
      {"a tab's own member", [](LayoutConfig& l) { l.tabs[4].map_open = !l.tabs[4].map_open; }},
      {"a window removed",
       [](LayoutConfig& l) { l.tabs[2].windows.erase(l.tabs[2].windows.begin()); }},
      {"a window added",
       [](LayoutConfig& l) { l.tabs[5].windows.push_back(lcj_window(PlotKind::Xy, 77)); }},
      {"a tab removed", [](LayoutConfig& l) { l.tabs.erase(l.tabs.begin() + 1); }},
      {"a tab added", [](LayoutConfig& l) { l.tabs.push_back(lcj_tab(3)); }},
      {"the layout's own member", [](LayoutConfig& l) { l.pins.push_back("Pédale"); }},
      {"every window emptied",
       [](LayoutConfig& l) {
         // Leaves the tabs in place with no windows, so texts kept from the previous write must
         // not reappear.
         for (auto& t : l.tabs) t.windows.clear();
       }},
  };
  LayoutConfig layout = lcj_rich_layout();
  KeptWindowTexts kept;
  // Starts with unrelated content to show that the write replaces the string and does not append
  // to it. The first step changes nothing and runs with nothing kept yet; the later ones reuse
  // what the earlier writes left in kept.
  std::string text = "stale";
  for (const auto& step : steps) {
    step.change(layout);
    write_layout_config_compact_into(text, layout, kept);
    EXPECT_EQ(text, write_layout_config_compact(layout)) << "after " << step.what;
  }
}

TEST(LayoutConfigJson, PythonSeesEveryRecordInDeclaredOrderWithoutRepeats) {
  TempDir dir("vexo_layout_json");
  const LayoutConfig rich = lcj_rich_layout();
  for (const auto& [name, text] : {std::pair{"compact.json", write_layout_config_compact(rich)},
                                   std::pair{"pretty.json", write_layout_config_pretty(rich)}}) {
    const fs::path path = dir / name;
    // The stream is a temporary, closed at the end of this statement, so the text is fully on disk
    // before Python opens the file. Binary mode keeps the line breaks as written.
    std::ofstream(path, std::ios::binary) << text;
    // The 17 windows are the sixteen of the tabs plus the one in the layout's own list, and three
    // curves in each make 51.
    EXPECT_EQ(testing::run_python_check("layout_rich.py", path),
              "tabs 10\nkinds 16\nwindows 17\ncurves 51\n")
        << name;
  }
}

TEST(LayoutConfigJson, LayoutWrittenByPythonWritesBackByteForByte) {
  const std::string python = lcj_file_text(VEXO_FIXTURES_DIR "/layout_rich/python_layout.json");
  // Stops here when the fixture cannot be read, since the helper returns an empty string in that
  // case.
  ASSERT_FALSE(python.empty());
  auto l = lcj_read(python);
  ASSERT_TRUE(l.ok()) << l.error();
  ASSERT_EQ(l->tabs.size(), 3u);
  EXPECT_EQ(l->tabs[0].map.map_background, MapBackground::Aucun);
  // The outer parentheses keep the commas of the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(l->tabs[0].windows[0].y_layout, (YLayout{YLayoutSharedFixed{0.0, 100.0}}));
  EXPECT_EQ(l->tabs[1].windows.back().kind, PlotKind::Trend);
  // The fixture has to be in the pretty form exactly as the writer lays it out, without a newline
  // after the last brace.
  EXPECT_EQ(write_layout_config_pretty(*l), python);
}

}  // namespace
}  // namespace vexo
