// Stored form of the plot windows and their curves: the defaults of every member, the exact
// compact text, every variant name both ways, the refusals with their texts, and the
// non-finite values that come back as defaults or NaN instead of voiding a layout.

#include "settings/window_config_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/error_cases.h"
#include "json/json_record.h"
#include "settings/plot_settings_json.h"

namespace vexo {
namespace {

// Title, y_layout and curves are the only members without a default, so this is the shortest
// object a window can be read from.
constexpr std::string_view kWcjMinimalWindow =
    R"({"title":"T","y_layout":"SharedAuto","curves":[]})";

// Goes through the same document entry point as the refusal tests, so characters left after the
// record are refused here too.
Result<WindowConfig> wcj_read_window(std::string_view doc) {
  return json::read_document(doc, read_window_config);
}

Result<CurveConfig> wcj_read_curve(std::string_view doc) {
  return json::read_document(doc, read_curve_config);
}

// The compact form has no white space between tokens, which lets tests search for exact pieces
// such as "step_ms":3.0, in the result.
std::string wcj_compact(const WindowConfig& w) {
  return json::write_document(w, json::Form::Compact, write_window_config);
}

// The window record with every member given, by keys of the object form.
std::string wcj_window_with(std::string_view extra_members) {
  // The comma is added only when there is something to follow it, because the reader refuses a
  // trailing comma. Passing "hist_bins":1 gives ...,"curves":[],"hist_bins":1}. The extra members
  // must not repeat title, y_layout or curves, since a repeated key is refused.
  return std::string(R"({"title":"T","y_layout":"SharedAuto","curves":[])") +
         (extra_members.empty() ? "" : ",") + std::string(extra_members) + "}";
}

TEST(WindowConfigJson, ThreeRequiredMembersGiveEveryDefault) {
  // The same window in three spellings: by keys, by position, and by position with loose white
  // space and the variant written as an object with a null payload. The array may stop after three
  // elements because the required members come first in declared order.
  for (std::string_view doc : {kWcjMinimalWindow, std::string_view(R"(["T","SharedAuto",[]])"),
                               std::string_view(R"( [ "T" , {"SharedAuto":null} , [ ] ] )")}) {
    auto w = wcj_read_window(doc);
    // Stops at the first spelling that fails, since the lines below dereference the result.
    ASSERT_TRUE(w.ok()) << doc << ": " << w.error();
    EXPECT_EQ(w->title, "T");
    EXPECT_EQ(w->kind, PlotKind::Time);
    EXPECT_TRUE(std::holds_alternative<YLayoutSharedAuto>(w->y_layout));
    EXPECT_EQ(w->settings.time.cursor_mode, CursorMode::Vertical);
    EXPECT_EQ(w->settings.time.value_mode, ValueMode::Right);
    EXPECT_EQ(w->settings.time.x_axis, XAxisMode::Time);
    EXPECT_EQ(w->settings.xy.xy_mode, XyMode::Graph);
    EXPECT_EQ(w->settings.xy.xy_marker, XyMarker::Circle);
    EXPECT_EQ(w->settings.psd.psd_window, PsdWindow::Hann);
    EXPECT_EQ(w->settings.trend.trend_stat, TrendStat::Max);
    // The twelve flags that start true, and the others false.
    const bool true_flags[] = {
        w->settings.time.linked,        w->settings.time.delta_rezero, w->settings.time.lap_bands,
        w->settings.xy.xy_point_filled, w->settings.hist.hist_percent, w->settings.hist.hist_follow,
        w->settings.psd.psd_db,         w->settings.psd.psd_follow,    w->settings.rain.rain_follow,
        w->settings.gg.gg_follow,       w->settings.bars.bars_follow,  w->settings.xyz.xyz_follow};
    for (bool f : true_flags) EXPECT_TRUE(f) << doc;
    const bool false_flags[] = {w->settings.time.snap_auto, w->settings.time.show_minmax,
                                w->settings.time.x_dist,    w->settings.time3d.fx3d,
                                w->settings.xy.xy_points,   w->settings.hist.hist_overlay,
                                w->settings.xyz.xyz_persp,  w->settings.xyz.xyz_connect};
    for (bool f : false_flags) EXPECT_FALSE(f) << doc;
    EXPECT_EQ(w->settings.time.step_ms, 10.0);
    EXPECT_EQ(w->settings.table.table_hz, 1.0);
    EXPECT_EQ(w->settings.hist.hist_bins, 40u);
    EXPECT_EQ(w->settings.psd.psd_nfft, 1024u);
    EXPECT_EQ(w->settings.rain.rain_nfft, 256u);
    EXPECT_EQ(w->settings.rain.rain_db, 80.0f);
    // The expected value needs its f suffix: the member is 32-bit, and 0.55f widened to double is
    // about 0.550000012, which is not equal to the double 0.55.
    EXPECT_EQ(w->settings.time3d.fx3d_yaw, 0.55f);
    EXPECT_EQ(w->settings.time3d.fx3d_pitch, 0.35f);
    EXPECT_EQ(w->settings.xyz.xyz_yaw, 0.7f);
    EXPECT_EQ(w->settings.xyz.xyz_pitch, 0.42f);
    EXPECT_EQ(w->settings.time3d.fx3d_zoom, 1.0f);
    EXPECT_EQ(w->settings.xyz.xyz_zoom, 1.0f);
    EXPECT_EQ(w->settings.xy.xy_point_radius, 2.0f);
    EXPECT_EQ(w->settings.gg.gg_max, 0.0);
    // Joined with "or" under one EXPECT_FALSE, so a single optional that holds a value is enough
    // to fail.
    EXPECT_FALSE(w->rect || w->settings.time.corner_cfg || w->settings.time.seg_mode ||
                 w->settings.time.seg_step_m || w->settings.time.keep_pct);
    EXPECT_TRUE(w->curves.empty() && w->xy_x_curves.empty() &&
                w->settings.time.area_heights.empty());
    // Ties the reader's defaults to those of a default-constructed WindowConfig. The literal
    // values checked above are still needed: if both sets of defaults changed together, this
    // comparison alone would not notice.
    WindowConfig expected;
    expected.title = "T";
    EXPECT_EQ(*w, expected);
  }
}

TEST(CurveConfigJson, ThreeRequiredMembersGiveEveryDefault) {
  // Object and array form of the same curve. Channel, color and filter lead the declared order, so
  // the array can end after them.
  for (std::string_view doc :
       {std::string_view(R"({"channel":"V","color":[1,2,3,4],"filter":"None"})"),
        std::string_view(R"(["V",[1,2,3,4],{"None":null}])")}) {
    auto c = wcj_read_curve(doc);
    ASSERT_TRUE(c.ok()) << doc << ": " << c.error();
    EXPECT_EQ(c->channel, "V");
    EXPECT_EQ(c->color, (CurveColor{1, 2, 3, 4}));
    EXPECT_TRUE(std::holds_alternative<FilterNone>(c->filter));
    EXPECT_TRUE(std::holds_alternative<CurveYModeAutoFull>(c->y_mode));
    EXPECT_FALSE(c->hidden);
    EXPECT_EQ(c->shift_x, 0.0);
    EXPECT_TRUE(c->ref_lines.empty());
    EXPECT_EQ(c->area, 0u);
    EXPECT_EQ(c->man_top, 0.0f);
    EXPECT_EQ(c->man_bottom, 1.0f);
    EXPECT_FALSE(c->best_fit);
    EXPECT_EQ(c->x_axis, 0u);
  }
  // The adjacent literals join into one document. It covers variants with a payload beside plain
  // names in the same list, whole numbers read into floating-point members (5 becomes 5.0), and an
  // empty channel name, which is accepted. Only man_top is given, so man_bottom must keep its own
  // default.
  auto payloads = wcj_read_curve(
      R"({"channel":"","color":[0,0,0,255],"filter":{"LowPass":{"cutoff_hz":5}},)"
      R"("y_mode":{"Fixed":{"min":-1,"max":2.5}},"ref_lines":["Min","Avg",{"Custom":3}],)"
      R"("best_fit":2,"man_top":0.25})");
  ASSERT_TRUE(payloads.ok()) << payloads.error();
  EXPECT_EQ(payloads->filter, Filter{FilterLowPass{5.0}});
  EXPECT_EQ(payloads->y_mode, (CurveYMode{CurveYModeFixed{-1.0, 2.5}}));
  EXPECT_EQ(payloads->ref_lines,
            (std::vector<RefLine>{RefLineMin{}, RefLineAvg{}, RefLineCustom{3.0}}));
  EXPECT_EQ(payloads->best_fit, 2u);
  EXPECT_EQ(payloads->man_top, 0.25f);
  EXPECT_EQ(payloads->man_bottom, 1.0f);
}

TEST(WindowConfigJson, CompactTextHasEveryMemberInDeclaredOrder) {
  WindowConfig w;
  w.title = "Vitesse";
  w.y_layout = YLayoutSharedFixed{0.0, 100.0};
  CurveConfig c;
  c.channel = "v";
  c.color = {255, 128, 0, 255};
  // One reference line without a payload and one with, so the expected text shows both spellings
  // in a single list: "Max" and {"Custom":12.5}.
  c.ref_lines = {RefLineMax{}, RefLineCustom{12.5}};
  c.best_fit = 3;
  w.curves = {c};
  w.rect = StoredRect{0.125f, 0.25f, 0.5f, 0.375f};
  w.settings.time.area_heights = {1.0f, 0.55f};
  w.settings.time.seg_mode = SegMode::Step;
  w.settings.time.seg_step_m = 3.0;
  // In memory the settings are grouped by plot type, but the text is flat: cursor_mode and
  // hist_bins stand beside title. The order is part of the format because the array form is read
  // by position, so a member moved here would shift the ones after it. Optionals without a value,
  // such as corner_cfg and keep_pct, are written as null and keep their place.
  EXPECT_EQ(
      wcj_compact(w),
      R"({"title":"Vitesse","y_layout":{"SharedFixed":{"min":0.0,"max":100.0}},"curves":[)"
      R"({"channel":"v","color":[255,128,0,255],"filter":"None","y_mode":"AutoFull",)"
      R"("hidden":false,"shift_x":0.0,"ref_lines":["Max",{"Custom":12.5}],"area":0,)"
      R"("man_top":0.0,"man_bottom":1.0,"best_fit":3,"x_axis":0}],"kind":"Time",)"
      R"("rect":[0.125,0.25,0.5,0.375],"cursor_mode":"Vertical","value_mode":"Right",)"
      R"("step_ms":10.0,"snap_auto":false,"show_minmax":false,"linked":true,"x_dist":false,)"
      R"("x_axis":"Time","delta_rezero":true,"lap_bands":true,"corner_cfg":null,)"
      R"("seg_mode":"Step","seg_step_m":3.0,"keep_pct":null,"area_heights":[1.0,0.55],)"
      R"("fx3d":false,"fx3d_yaw":0.55,"fx3d_pitch":0.35,"fx3d_zoom":1.0,"xy_mode":"Graph",)"
      R"("xy_points":false,"xy_marker":"Circle","xy_point_radius":2.0,"xy_point_filled":true,)"
      R"("xy_x_curves":[],"table_hz":1.0,"hist_bins":40,"hist_percent":true,)"
      R"("hist_overlay":false,"hist_follow":true,"psd_nfft":1024,"psd_db":true,)"
      R"("psd_window":"Hann","psd_follow":true,"rain_nfft":256,"rain_db":80.0,)"
      R"("rain_follow":true,"gg_follow":true,"gg_max":0.0,"trend_stat":"Max",)"
      R"("bars_follow":true,"xyz_yaw":0.7,"xyz_pitch":0.42,"xyz_zoom":1.0,"xyz_persp":false,)"
      R"("xyz_connect":false,"xyz_follow":true})");
}

TEST(WindowConfigJson, NumbersTakeTheirSingleForm) {
  struct Case {
    double step_ms;
    std::string_view text;
  };
  // Small values turn to exponent form between 0.00001, still written out, and 0.000001, written
  // 1e-6. A positive exponent carries its sign, as in 1e+16, and a whole number keeps ".0". Each
  // expected piece includes the key and the closing comma, so it cannot match only the start of a
  // longer number.
  const Case cases[] = {{1e16, R"("step_ms":1e+16,)"},      {0.000001, R"("step_ms":1e-6,)"},
                        {3.0, R"("step_ms":3.0,)"},         {-0.5, R"("step_ms":-0.5,)"},
                        {0.00001, R"("step_ms":0.00001,)"}, {12345.678, R"("step_ms":12345.678,)"}};
  for (const auto& c : cases) {
    WindowConfig w;
    w.settings.time.step_ms = c.step_ms;
    const std::string text = wcj_compact(w);
    EXPECT_NE(text.find(c.text), std::string::npos) << c.text << " in " << text;
    auto back = wcj_read_window(text);
    ASSERT_TRUE(back.ok()) << back.error();
    // Exact equality is intended: the text must identify the very same double, not a close one.
    EXPECT_EQ(back->settings.time.step_ms, c.step_ms);
  }
  // Integers read into float members; the 32-bit ones keep the nearest 32-bit value.
  auto w = wcj_read_window(wcj_window_with(R"("fx3d_yaw":1,"rain_db":0.1,"gg_max":-2)"));
  ASSERT_TRUE(w.ok()) << w.error();
  EXPECT_EQ(w->settings.time3d.fx3d_yaw, 1.0f);
  // The text 0.1 has to land on the 32-bit value nearest to it, which is what the literal 0.1f
  // denotes.
  EXPECT_EQ(w->settings.rain.rain_db, 0.1f);
  EXPECT_EQ(w->settings.gg.gg_max, -2.0);
}

// The counts are 32-bit in a window: a stored count wider than that reads as the largest one
// rather than wrapping round to a few bins.
TEST(WindowConfigJson, WideCountsSaturate) {
  auto w = wcj_read_window(wcj_window_with(
      R"("hist_bins":4294967296,"psd_nfft":18446744073709551615,"rain_nfft":4294967295)"));
  ASSERT_TRUE(w.ok()) << w.error();
  // The first count is 2^32, which would wrap to 0 if cut to 32 bits, so it is the case that tells
  // saturating from wrapping. The second is the largest 64-bit value, whose low 32 bits are all
  // ones and would look right either way. The third is already the maximum and must pass
  // unchanged.
  constexpr unsigned kMost = std::numeric_limits<unsigned>::max();
  EXPECT_EQ(w->settings.hist.hist_bins, kMost);
  EXPECT_EQ(w->settings.psd.psd_nfft, kMost);
  EXPECT_EQ(w->settings.rain.rain_nfft, kMost);
}

// Every variant name of every enumeration, written and read back both as a string and as
// an object whose only key is the name.
template <class E, class Write, class Read>
void wcj_expect_names(std::initializer_list<std::string_view> names, Write write, Read read) {
  // The position in the list stands for the enumerator's value, so names must be given in declared
  // order, with enumerators counting up from 0 without gaps. For TrendStat, "Avg" is third and is
  // compared with the enumerator of value 2. A new variant needs its name at the same position in
  // the list.
  std::size_t index = 0;
  for (std::string_view name : names) {
    const auto value = static_cast<E>(index++);
    // The writer has one spelling, the plain string; the object spelling is accepted on reading
    // only.
    EXPECT_EQ(json::write_document(value, json::Form::Compact, write),
              "\"" + std::string(name) + "\"");
    for (const std::string& doc :
         {"\"" + std::string(name) + "\"", "{\"" + std::string(name) + "\":null}"}) {
      auto back = json::read_document(doc, read);
      // An ASSERT in a helper leaves only the helper, so the test still goes on to the next
      // enumeration.
      ASSERT_TRUE(back.ok()) << doc << ": " << back.error();
      EXPECT_EQ(*back, value) << doc;
    }
  }
}

TEST(PlotSettingsJson, EveryVariantNameBothWays) {
  wcj_expect_names<PlotKind>(
      {"Time", "Xy", "Table", "Histogram", "Psd", "Rainfall", "Xyz", "Gg", "Bars", "Gauge", "Value",
       "LapReport", "CornerReport", "DeltaReport", "SessionStats", "Trend"},
      write_plot_kind, read_plot_kind);
  wcj_expect_names<CursorMode>(
      {"Vertical", "Horizontal", "Intersection", "MultipleCross", "SingleCross"}, write_cursor_mode,
      read_cursor_mode);
  wcj_expect_names<ValueMode>({"Right", "Left", "Follow"}, write_value_mode, read_value_mode);
  wcj_expect_names<XAxisMode>({"Time", "Distance", "Position"}, write_x_axis_mode,
                              read_x_axis_mode);
  wcj_expect_names<XyMode>({"Graph", "Smooth", "Percent"}, write_xy_mode, read_xy_mode);
  wcj_expect_names<XyMarker>({"Circle", "Diamond", "Square", "Cross", "Plus", "Asterisk"},
                             write_xy_marker, read_xy_marker);
  wcj_expect_names<SegMode>({"Sectors", "Corners", "Step"}, write_seg_mode, read_seg_mode);
  wcj_expect_names<PsdWindow>({"Hann", "Hamming", "Rect"}, write_psd_window, read_psd_window);
  wcj_expect_names<TrendStat>({"Max", "Min", "Avg", "Range"}, write_trend_stat, read_trend_stat);
  wcj_expect_names<WindowArrangement>({"Floating", "Tiles"}, write_window_arrangement,
                                      read_window_arrangement);
  // "Aucun" is a stored spelling, not a label on screen; changing it would stop files saved with
  // it from matching.
  wcj_expect_names<MapBackground>({"Plan", "Satellite", "Aucun"}, write_map_background,
                                  read_map_background);

  // Variants without a payload are written as a bare name, the one with a payload as an object
  // with a single key. The fitted flag appears only when it is true: the row from -2.5 to 1e16
  // leaves it out and must still compare equal after reading, so an absent flag reads as false.
  const std::pair<YLayout, std::string_view> layouts[] = {
      {YLayoutSharedAuto{}, R"("SharedAuto")"},
      {YLayoutSharedAutoVisible{}, R"("SharedAutoVisible")"},
      {YLayoutSharedFixed{-2.5, 1e16}, R"({"SharedFixed":{"min":-2.5,"max":1e+16}})"},
      {YLayoutSharedFixed{0.0, 98.0, true},
       R"({"SharedFixed":{"min":0.0,"max":98.0,"fitted":true}})"},
      {YLayoutOverlay{}, R"("Overlay")"},
      {YLayoutLanes{}, R"("Lanes")"},
      {YLayoutManual{}, R"("Manual")"},
  };
  for (const auto& [layout, text] : layouts) {
    EXPECT_EQ(json::write_document(layout, json::Form::Compact, write_y_layout), text);
    auto back = json::read_document(text, read_y_layout);
    ASSERT_TRUE(back.ok()) << text << ": " << back.error();
    EXPECT_EQ(*back, layout);
  }
  // The curve's own modes follow the same two spellings, but their fixed variant has only the two
  // bounds.
  const std::pair<CurveYMode, std::string_view> modes[] = {
      {CurveYModeAutoFull{}, R"("AutoFull")"},
      {CurveYModeAutoVisible{}, R"("AutoVisible")"},
      {CurveYModeFixed{0.0, 7.0}, R"({"Fixed":{"min":0.0,"max":7.0}})"},
  };
  for (const auto& [mode, text] : modes) {
    EXPECT_EQ(json::write_document(mode, json::Form::Compact, write_curve_y_mode), text);
    auto back = json::read_document(text, read_curve_y_mode);
    ASSERT_TRUE(back.ok()) << text << ": " << back.error();
    EXPECT_EQ(*back, mode);
  }
  // Whole-number bounds are accepted on reading although the writer adds ".0", so text written by
  // hand as 0 and 100 gives the same layout.
  auto bounds = json::read_document(R"({"SharedFixed":{"min":0,"max":100}})", read_y_layout);
  ASSERT_TRUE(bounds.ok()) << bounds.error();
  EXPECT_EQ(*bounds, (YLayout{YLayoutSharedFixed{0.0, 100.0}}));
}

// Positions are part of the expected text. A missing member is noticed at the closing brace of its
// record: {"title":"T","curves":[]} has 25 characters, hence column 25. A nested record reports at
// its own brace, so the missing max is found at column 48, well before the end. A repeated key is
// refused as soon as it is read: column 21 comes right after the second "title", before its value.
TEST(WindowConfigJson, RefusalsCarryTheReaderText) {
  // Keys match by exact case, so "Title" is skipped as unknown and title counts as missing.
  // Skipped values must still be well-formed: the trailing comma deep inside "future" refuses the
  // document. An array that is too short fails at its closing bracket, while one that is too long
  // fails at the first extra element, which for rect is the fifth at column 61. Kinds such as
  // LapReport get no exemption from the required curves.
  json::expect_read_errors(
      read_window_config,
      {
          {R"({"title":"T","curves":[]})", "missing field `y_layout` at line 1 column 25"},
          {R"({"y_layout":"Lanes","Title":"T","curves":[]})",
           "missing field `title` at line 1 column 44"},
          {R"({"title":"T","y_layout":"Lanes"})", "missing field `curves` at line 1 column 32"},
          {R"({"title":"T","y_layout":"Lanes","kind":"LapReport"})",
           "missing field `curves` at line 1 column 51"},
          {R"(["T","Lanes"])",
           "invalid length 2, expected struct WindowConfig with 52 elements at line 1 column 13"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"rect":null,"rect":null})",
           "duplicate field `rect` at line 1 column 63"},
          {R"({"title":"T","title":"T","y_layout":"Lanes","curves":[]})",
           "duplicate field `title` at line 1 column 21"},
          {R"({"title":"T","y_layout":"SharedFixed","curves":[]})",
           "invalid type: unit variant, expected struct variant at line 1 column 37"},
          {R"({"title":"T","y_layout":{"SharedFixed":{"min":0}},"curves":[]})",
           "missing field `max` at line 1 column 48"},
          {R"({"title":"T","y_layout":"lanes","curves":[]})",
           "unknown variant `lanes`, expected one of `SharedAuto`, `SharedAutoVisible`, "
           "`SharedFixed`, `Overlay`, `Lanes`, `Manual` at line 1 column 31"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"kind":"Spectrum"})",
           "unknown variant `Spectrum`, expected one of `Time`, `Xy`, `Table`, `Histogram`, "
           "`Psd`, `Rainfall`, `Xyz`, `Gg`, `Bars`, `Gauge`, `Value`, `LapReport`, "
           "`CornerReport`, `DeltaReport`, `SessionStats`, `Trend` at line 1 column 61"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"hist_bins":40.0})",
           "invalid type: floating point `40.0`, expected u64 at line 1 column 60"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"hist_bins":-1})",
           "invalid value: integer `-1`, expected u64 at line 1 column 58"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"rect":[0,0,1]})",
           "invalid length 3, expected an array of length 4 at line 1 column 58"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"rect":[0,0,1,1,1]})",
           "trailing characters at line 1 column 61"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"linked":null})",
           "invalid type: null, expected a boolean at line 1 column 57"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"kind":null})",
           "expected value at line 1 column 52"},
          {R"({"title":null,"y_layout":"Lanes","curves":[]})",
           "invalid type: null, expected a string at line 1 column 13"},
          {R"({"title":"T","y_layout":"Lanes","curves":null})",
           "invalid type: null, expected a sequence at line 1 column 45"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"future":[1,{"a":[2,]}]})",
           "trailing comma at line 1 column 65"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],"future":[1,2})",
           "expected `,` or `]` at line 1 column 58"},
          {R"({"title":"T","y_layout":"Lanes","curves":[],})",
           "trailing comma at line 1 column 45"},
          {R"("T")", "invalid type: string \"T\", expected struct WindowConfig at line 1 column 3"},
          {R"(null)", "invalid type: null, expected struct WindowConfig at line 1 column 4"},
      });
}

TEST(WindowConfigJson, ArrayFormOfFiftyTwoAndFiftyThreeElements) {
  // The 52 values of a default window, in declared order.
  const WindowConfig defaults = [] {
    WindowConfig w;
    // The title has to match the "T" in the text below; everything else stays as constructed.
    w.title = "T";
    return w;
  }();
  // The closing bracket is left off on purpose, so the same 52 values can be ended with "]" or
  // extended with one more element. A new member has to be added here at its declared position.
  const std::string values =
      R"(["T","SharedAuto",[],"Time",null,"Vertical","Right",10.0,false,false,true,false,)"
      R"("Time",true,true,null,null,null,null,[],false,0.55,0.35,1.0,"Graph",false,"Circle",)"
      R"(2.0,true,[],1.0,40,true,false,true,1024,true,"Hann",true,256,80.0,true,true,0.0,)"
      R"("Max",true,0.7,0.42,1.0,false,false,true)";
  auto full = wcj_read_window(values + "]");
  ASSERT_TRUE(full.ok()) << full.error();
  // Equality with a default window shows that each position feeds the right member; two swapped
  // members would give a type error or a different value.
  EXPECT_EQ(*full, defaults);
  auto extra = wcj_read_window(values + ",true]");
  ASSERT_FALSE(extra.ok());
  // The prefix "trailing characters" is 19 characters long; the position that follows it is not
  // compared here.
  EXPECT_EQ(extra.error().substr(0, 19), "trailing characters");
}

// Numeric members differ in strictness. A colour component of 256 is refused instead of being cut
// to 0 or held at 255, unlike the window's wide counts, which saturate. Area refuses 1.0 because
// only an integer token will do, and also null, whereas shift_x accepts null. A variant that needs
// a payload, such as Fixed, cannot be given by its bare name.
TEST(CurveConfigJson, RefusalsCarryTheReaderText) {
  // The reader is passed in as a function, so the same table check serves windows and curves. The
  // columns count from the start of the whole document, even inside nested values: the missing
  // cutoff_hz is reported at column 55, the inner closing brace.
  json::expect_read_errors(
      read_curve_config,
      {
          {R"({"channel":"V","filter":"None"})", "missing field `color` at line 1 column 31"},
          {R"({"channel":"V","color":[1,2,3,4]})", "missing field `filter` at line 1 column 33"},
          {R"({"color":[1,2,3,4],"filter":"None"})", "missing field `channel` at line 1 column 35"},
          {R"({"channel":"V","color":[1,2,3],"filter":"None"})",
           "invalid length 3, expected an array of length 4 at line 1 column 30"},
          {R"({"channel":"V","color":[1,2,3,4,5],"filter":"None"})",
           "trailing characters at line 1 column 33"},
          {R"({"channel":"V","color":[1,2,3,256],"filter":"None"})",
           "invalid value: integer `256`, expected u8 at line 1 column 33"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":null})",
           "expected value at line 1 column 43"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":{"LowPass":{}}})",
           "missing field `cutoff_hz` at line 1 column 55"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":"None","y_mode":"Fixed"})",
           "invalid type: unit variant, expected struct variant at line 1 column 65"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":"None","y_mode":{"Fixed":{"max":1}}})",
           "missing field `min` at line 1 column 76"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":"None","ref_lines":["Min",]})",
           "trailing comma at line 1 column 69"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":"None","ref_lines":[{"Custom":"3"}]})",
           "invalid type: string \"3\", expected f64 at line 1 column 75"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":"None","hidden":null})",
           "invalid type: null, expected a boolean at line 1 column 62"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":"None","area":1.0})",
           "invalid type: floating point `1.0`, expected u64 at line 1 column 59"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":"None","area":null})",
           "invalid type: null, expected u64 at line 1 column 60"},
          {R"(["V",[1,2,3,4]])",
           "invalid length 2, expected struct CurveConfig with 12 elements at line 1 column 15"},
          {R"({"channel":"V","color":[1,2,3,4],"filter":"None",})",
           "trailing comma at line 1 column 50"},
      });
}

// Mended fault: a number member with a default whose value was not finite is written as
// null; reading null there gives the default rather than losing the whole layout.
TEST(WindowConfigJson, NullInANumberMemberWithADefaultReadsAsTheDefault) {
  // Takes in 64-bit and 32-bit members, and members of a curve nested inside the window, since the
  // rule has to hold at each level.
  auto w = wcj_read_window(wcj_window_with(
      R"("step_ms":null,"fx3d_yaw":null,"xy_point_radius":null,"table_hz":null,)"
      R"("rain_db":null,"gg_max":null,"xyz_zoom":null,)"
      R"("xy_x_curves":[{"channel":"x","color":[0,0,0,0],"filter":"None","shift_x":null,)"
      R"("man_top":null,"man_bottom":null}])"));
  ASSERT_TRUE(w.ok()) << w.error();
  WindowConfig expected;
  expected.title = "T";
  CurveConfig x;
  x.channel = "x";
  x.color = {0, 0, 0, 0};
  expected.xy_x_curves = {x};
  // Compares the whole window, so a null read as zero would fail: step_ms must be 10.0 and rain_db
  // 80.0, not 0. It also shows that a null changes nothing around it.
  EXPECT_EQ(*w, expected);
}

TEST(WindowConfigJson, NonFiniteValuesComeBackAsDefaultsOrNaN) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // JSON has no spelling for NaN or infinity, so each of these is written as null. What null means
  // on the way back depends on the member, and this window holds one example of each kind: bounds
  // without a default, numbers with one, optionals, the rectangle, and list elements.
  WindowConfig w;
  w.title = "odd";
  w.y_layout = YLayoutSharedFixed{kNaN, kInf};
  w.settings.time.step_ms = kNaN;
  w.settings.rain.rain_db = std::numeric_limits<float>::infinity();
  w.settings.time.seg_step_m = kNaN;
  // Negative infinity is included so that the check for finite values is tried on both signs.
  w.settings.time.keep_pct = -kInf;
  w.rect = StoredRect{0.1f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f};
  w.settings.time.area_heights = {0.5f, std::numeric_limits<float>::quiet_NaN()};
  CurveConfig c;
  c.channel = "v";
  c.y_mode = CurveYModeFixed{-kInf, 1.0};
  c.ref_lines = {RefLineCustom{kNaN}, RefLineCustom{2.0}};
  c.man_bottom = std::numeric_limits<float>::quiet_NaN();
  w.curves = {c};
  const std::string text = wcj_compact(w);
  // Checks the text before reading it back, so a failure shows whether the writer or the reader is
  // at fault.
  EXPECT_NE(text.find(R"("y_layout":{"SharedFixed":{"min":null,"max":null}})"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("rect":[0.1,null,0.5,0.5])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("ref_lines":[{"Custom":null},{"Custom":2.0}])"), std::string::npos)
      << text;
  auto back = wcj_read_window(text);
  ASSERT_TRUE(back.ok()) << back.error();
  // The bounds are required and have no default to fall back on, so null reads as NaN. The
  // infinite max also comes back as NaN: null keeps neither the kind of value nor its sign. The
  // layout stays SharedFixed, otherwise std::get would throw.
  const auto& fixed = std::get<YLayoutSharedFixed>(back->y_layout);
  EXPECT_TRUE(std::isnan(fixed.min) && std::isnan(fixed.max));
  EXPECT_EQ(back->settings.time.step_ms, 10.0);
  EXPECT_EQ(back->settings.rain.rain_db, 80.0f);
  // For an optional number null already means absent, so a non-finite value cannot be told from
  // one that was never set.
  EXPECT_FALSE(back->settings.time.seg_step_m);
  EXPECT_FALSE(back->settings.time.keep_pct);
  EXPECT_FALSE(back->rect) << "a rectangle with a hole places the window afresh";
  // The bad element is replaced by 1.0 where it stands and not removed, so the list keeps its
  // length and the other heights keep their index.
  EXPECT_EQ(back->settings.time.area_heights, (std::vector<float>{0.5f, 1.0f}));
  // Has to stop the test on failure, because the lines below index into the list.
  ASSERT_EQ(back->curves.size(), 1u);
  EXPECT_TRUE(std::isnan(std::get<CurveYModeFixed>(back->curves[0].y_mode).min));
  ASSERT_EQ(back->curves[0].ref_lines.size(), 2u);
  // NaN is unequal to itself, so these members need isnan, and comparing the whole window with the
  // original would fail even after a correct read.
  EXPECT_TRUE(std::isnan(std::get<RefLineCustom>(back->curves[0].ref_lines[0]).value));
  // The neighbour of the bad line keeps both its value and its place in the list.
  EXPECT_EQ(back->curves[0].ref_lines[1], RefLine{RefLineCustom{2.0}});
  EXPECT_EQ(back->curves[0].man_bottom, 1.0f);
}

TEST(WindowConfigJson, ExtraKeysAreSkippedAndNullOptionalsAreAbsent) {
  // Keys are matched whole: corner_cfg_v2 is unknown despite its prefix and does not fill
  // corner_cfg. best_fit is a member of a curve, so at window level it is skipped like any other
  // unknown key.
  auto w = wcj_read_window(wcj_window_with(
      R"("future":[{"a":[1,{"b":null}]},"x"],"rect":null,"seg_mode":null,"corner_cfg":null,)"
      R"("best_fit":7,"corner_cfg_v2":{"r_enter":1})"));
  ASSERT_TRUE(w.ok()) << w.error();
  EXPECT_FALSE(w->rect || w->settings.time.seg_mode || w->settings.time.corner_cfg);
  // The counterpart with real values shows that the optionals above were empty because of null and
  // not because the reader ignores them. All numbers but the halves in rect are whole, and still
  // fill floating-point members.
  auto with_values = wcj_read_window(wcj_window_with(
      R"("corner_cfg":{"r_enter":100,"min_angle_deg":20,"merge_gap_m":5},"seg_mode":"Corners",)"
      R"("keep_pct":75,"rect":[0,0.5,1,0.5])"));
  ASSERT_TRUE(with_values.ok()) << with_values.error();
  EXPECT_EQ(with_values->settings.time.corner_cfg, (CornerConfig{100.0, 20.0, 5.0}));
  EXPECT_EQ(with_values->settings.time.seg_mode, SegMode::Corners);
  // Comparing an optional with a plain value is false when it is empty, so no separate check for
  // presence is needed.
  EXPECT_EQ(with_values->settings.time.keep_pct, 75.0);
  EXPECT_EQ(with_values->rect, (StoredRect{0.0f, 0.5f, 1.0f, 0.5f}));
}

}  // namespace
}  // namespace vexo
