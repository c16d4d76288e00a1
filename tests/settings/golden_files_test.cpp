// The committed golden files of the preferences, the automatic layout, a saved layout and the
// glossary export guard their stored bytes: each reads with the program's reader to the
// record the generator builds and writes back byte for byte. A second test makes sure those
// records really set every stored member, so that no member's text goes unguarded.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/alias_config_json.h"
#include "data/corner_config_json.h"
#include "data/engine_speed_config_json.h"
#include "data/filter_json.h"
#include "data/fusion_config_json.h"
#include "data/lap_config_json.h"
#include "data/vehicle_config_json.h"
#include "json/json_writer.h"
#include "settings/channel_settings_json.h"
#include "settings/golden_records_support.h"
#include "settings/layout_config_json.h"
#include "settings/plot_settings_json.h"
#include "settings/prefs.h"
#include "settings/prefs_json.h"
#include "settings/settings_json.h"
#include "settings/video_config_json.h"
#include "settings/window_config_json.h"
#include "testing/golden_file.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::members_at_default;

// What reading a golden file gave: the reader's error, whether the record equals the
// generator's, and the bytes the program writes for it.
struct RoundTrip {
  // Stays empty when the read succeeded. After a failed read it is the only member set, and the
  // other two keep their initialisers (false and empty), so the caller has to look at it first.
  std::string error;
  bool same_record = false;
  std::string rewritten;
};

// One golden file with both directions of travel: `generate` makes the bytes to commit,
// `round_trip` reads the committed file back. Both start from the same golden:: record, so a new
// file needs just one more entry in golden_cases().
struct GoldenCase {
  const char* file;
  std::function<std::string()> generate;  // the generator's record in the program's writer
  std::function<RoundTrip(const fs::path& golden, const fs::path& scratch)> round_trip;
};

// Equality is exact, with no tolerance for numbers: the -2.5 in `vbo_utc_offset_h` must come back
// from its text as the same value. Appearance goes through same_settings, and the legacy `theme`
// is compared too, so a read that fills it in where the generator left it alone counts as a
// difference.
bool same_prefs(const Prefs& a, const Prefs& b) {
  return same_settings(a.user.appearance, b.user.appearance) && a.theme == b.theme &&
         a.user.lang == b.user.lang && a.user.last_file == b.user.last_file &&
         a.user.vbo_utc_offset_h == b.user.vbo_utc_offset_h &&
         a.user.hide_about_on_startup == b.user.hide_about_on_startup && a.lap0 == b.lap0 &&
         a.user.map_tiles_plan_url == b.user.map_tiles_plan_url &&
         a.user.map_tiles_satellite_url == b.user.map_tiles_satellite_url &&
         a.user.openf1_api_base == b.user.openf1_api_base &&
         a.user.open_meteo_api_base == b.user.open_meteo_api_base &&
         a.user.opentopodata_api_base == b.user.opentopodata_api_base &&
         a.user.maptiler_api_base == b.user.maptiler_api_base;
}

// Unlike the other round trips, this one goes through a real file: the preferences are loaded by
// path and saved to `scratch`, whose bytes are then read back. The golden file is never the target
// of the save. The error is always empty here, because a failed read shows up in `same_record`.
RoundTrip prefs_round_trip(const fs::path& golden, const fs::path& scratch) {
  // The file reader gives the defaults for an unusable file: a golden file that stopped
  // reading shows as a record unlike the generator's.
  const auto no_layout = []() -> std::optional<LayoutPrefs> { return std::nullopt; };
  // The callback yields no LayoutPrefs, so no layout values can stand in for what the golden file
  // holds.
  const Prefs read = load_prefs_from(golden, no_layout);
  save_prefs_to(scratch, read);
  return {"", same_prefs(read, golden::prefs()), file_bytes(scratch)};
}

// The automatic save writes the compact text, a saved layout file the pretty one.
RoundTrip layout_round_trip(const fs::path& golden, const LayoutConfig& expected, json::Form form) {
  // The bytes are read from the file first and the parser gets them as text, so a parse failure
  // returns its own message as the error and nothing is rewritten.
  const auto read = read_layout_document(file_bytes(golden));
  if (!read) return {read.error()};
  std::string rewritten;
  if (form == json::Form::Compact) {
    // The compact writer fills a buffer that the caller reuses. Starting with old text proves that
    // it replaces the contents: if it appended, the result would begin with these words and differ
    // from the golden bytes.
    rewritten = "stale bytes of an earlier frame";
    write_layout_config_compact_into(rewritten, *read);
  } else {
    // The pretty writer returns a new string, so there is no earlier content to clear.
    rewritten = write_layout_config_pretty(*read);
  }
  return {"", *read == expected, rewritten};
}

// The scratch path is unnamed because the glossary writer returns its text directly. The parameter
// stays so that the function fits GoldenCase::round_trip.
RoundTrip glossary_round_trip(const fs::path& golden, const fs::path&) {
  const auto read = read_glossary_document(file_bytes(golden));
  if (!read) return {read.error()};
  return {"", *read == golden::glossary(), write_glossary_list_pretty(*read)};
}

// The two layout files share one round trip and differ in the expected record and the text form,
// which the lambdas bind. The form must match the writer used by `generate` in the same entry, or
// the rewritten bytes cannot equal the file.
std::vector<GoldenCase> golden_cases() {
  return {
      {"prefs.json",
       [] { return json::write_document(golden::prefs(), json::Form::Pretty, write_prefs); },
       prefs_round_trip},
      {"layout_auto.json", [] { return write_layout_config_compact(golden::auto_layout()); },
       [](const fs::path& golden, const fs::path&) {
         // The parameter `golden` does not hide the namespace here: a name in front of `::` is
         // looked up among namespaces and types only.
         return layout_round_trip(golden, golden::auto_layout(), json::Form::Compact);
       }},
      {"layout_user.json", [] { return write_layout_config_pretty(golden::user_layout()); },
       [](const fs::path& golden, const fs::path&) {
         return layout_round_trip(golden, golden::user_layout(), json::Form::Pretty);
       }},
      {"glossary.json", [] { return write_glossary_list_pretty(golden::glossary()); },
       glossary_round_trip},
  };
}

// Three steps run for each file: it must have content, it must parse, and then the record and the
// bytes are compared separately. A changed generator value fails the record check, while a changed
// writer format fails only the byte check.
TEST(GoldenFiles, ReadToTheGeneratorsRecordAndWriteBackByteForByte) {
  TempDir dir("vexo_golden");
  for (const GoldenCase& c : golden_cases()) {
    SCOPED_TRACE(c.file);
    const std::string golden = file_bytes(testing::golden_path(c.file));
    // An empty golden file stops the test here, before an equally empty rewrite could pass as a
    // match.
    ASSERT_FALSE(golden.empty());
    const RoundTrip back = c.round_trip(testing::golden_path(c.file), dir / c.file);
    // A fatal check, since after a failed read the two comparisons below would only add noise to
    // the reader's message. It also ends the whole test, so later files are not tried.
    ASSERT_EQ(back.error, "");
    EXPECT_TRUE(back.same_record);
    EXPECT_EQ(back.rewritten, golden);
  }
}

// Run once by hand to make the files (see testing/golden_file.h); never in the suite.
TEST(GoldenFiles, DISABLED_WriteGoldenFiles) {
  // This overwrites the committed files with whatever the generator and writers give now, after
  // which the round trip has nothing old to disagree with. The difference in the files is
  // therefore what shows a change of format. GoogleTest skips the test because of its DISABLED_
  // prefix unless disabled tests are asked for.
  for (const GoldenCase& c : golden_cases()) {
    testing::put_file_bytes(testing::golden_path(c.file), c.generate());
  }
}

// [SECTION] Every member off its default

template <class T, class F>
std::string compact(const T& v, F&& write) {
  // Both texts of a RecordCase come from here in the same form, so they differ only where the
  // records do and not in layout.
  return json::write_document(v, json::Form::Compact, std::forward<F>(write));
}

// One record as two texts, ready to be compared member by member. It holds strings only, so cases
// of unrelated types fit in one vector and outlive the records they were made from.
struct RecordCase {
  std::string what;
  std::string set;    // a record of the golden files
  std::string fresh;  // the same kind of record, default-constructed
  // Keys that may keep their default value in `set` without being reported.
  std::set<std::string> exempt;
  // Members a fresh record leaves out of its text, which the set one must write.
  std::set<std::string> written_when_set;
};

// The default text comes from `T{}`, so T has to be the concrete record type: for a variant's
// alternative, pass the alternative and not the variant.
template <class T, class F>
RecordCase record_case(std::string what, const T& set, F&& write, std::set<std::string> exempt = {},
                       std::set<std::string> written_when_set = {}) {
  // `write` goes to both calls as an lvalue and is not forwarded, because the first call must
  // leave it usable for the second.
  return {std::move(what), compact(set, write), compact(T{}, write), std::move(exempt),
          std::move(written_when_set)};
}

// The members of `written_when_set` that the text of `set` lacks.
std::vector<std::string> absent_members(const RecordCase& c) {
  std::vector<std::string> out;
  const auto members = testing::object_members(c.set);
  for (const std::string& key : c.written_when_set) {
    if (std::none_of(members.begin(), members.end(),
                     [&](const auto& m) { return m.first == key; })) {
      out.push_back(key);
    }
  }
  return out;
}

// Each curve gives one case, and a second one for its y mode when that is the fixed range. The
// label follows the path into the layout, as in "tabs[0].windows[2].xy_x_curves[0].y_mode".
void add_curve_cases(std::vector<RecordCase>& out, const std::string& at,
                     const std::vector<CurveConfig>& curves) {
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const CurveConfig& c = curves[i];
    const std::string here = at + "[" + std::to_string(i) + "]";
    out.push_back(record_case(here, c, write_curve_config));
    if (const auto* fixed = std::get_if<CurveYModeFixed>(&c.y_mode)) {
      // T is CurveYModeFixed here, so the default text is that of a fixed range too. The lambda
      // wraps the value in the variant again because the writer takes a CurveYMode.
      out.push_back(record_case(here + ".y_mode", *fixed, [](json::Writer& w, const auto& v) {
        write_curve_y_mode(w, CurveYMode{v});
      }));
    }
  }
}

// As with the y modes, the alternative is compared with a default of its own kind, so its
// parameter is checked and not just the choice of filter. A filter holding neither of these two
// alternatives adds no case.
void add_filter_case(std::vector<RecordCase>& out, const std::string& at, const Filter& f) {
  const auto write = [](json::Writer& w, const auto& v) { write_filter(w, Filter{v}); };
  if (const auto* low = std::get_if<FilterLowPass>(&f)) {
    out.push_back(record_case(at, *low, write));
  } else if (const auto* avg = std::get_if<FilterMovingAverage>(&f)) {
    out.push_back(record_case(at, *avg, write));
  }
}

// Walks a layout and adds a case for it and for its nested records, so that a default deep inside
// is reported under its own label. The optional parts are dereferenced without a test: `l` must
// have fusion, vehicle, video, minimap, analyseur_son and the trigger, gate and lap0 of its laps,
// as user_layout() does. The single-panel list `l.windows` is not visited, since it holds defaults
// on purpose.
void add_layout_cases(std::vector<RecordCase>& out, const LayoutConfig& l) {
  // The key is always written empty, whatever the record holds.
  out.push_back(record_case("layout", l, write_layout_config, {"maptiler_key"}, {"session_file"}));
  for (std::size_t t = 0; t < l.tabs.size(); ++t) {
    const TabConfig& tab = l.tabs[t];
    const std::string at = "tabs[" + std::to_string(t) + "]";
    // A tab with a closed map has its map members at their defaults and would be reported, so only
    // its windows are checked, by the loop below. An open map must come with a corner
    // configuration, which open_map() sets.
    if (tab.map_open) {
      // Panes of unknown kinds are in one tab only.
      std::set<std::string> panes;
      if (!tab.panes.empty()) panes.insert("panes");
      out.push_back(record_case(at, tab, write_tab_config, {}, panes));
      out.push_back(
          record_case(at + ".map_corner_cfg", *tab.map.map_corner_cfg, write_corner_config));
    }
    for (std::size_t k = 0; k < tab.windows.size(); ++k) {
      const WindowConfig& w = tab.windows[k];
      const std::string wat = at + ".windows[" + std::to_string(k) + "]";
      // One window must show the first plot kind, which is the default one.
      std::set<std::string> exempt;
      if (w.kind == PlotKind{}) exempt.insert("kind");
      out.push_back(record_case(wat, w, write_window_config, exempt));
      out.push_back(
          record_case(wat + ".corner_cfg", *w.settings.time.corner_cfg, write_corner_config));
      // Only windows with the fixed shared range have values of their own to check here:
      // window(1), window(6) and window(11) in the generator.
      if (const auto* fixed = std::get_if<YLayoutSharedFixed>(&w.y_layout)) {
        out.push_back(record_case(wat + ".y_layout", *fixed, [](json::Writer& wr, const auto& v) {
          write_y_layout(wr, YLayout{v});
        }));
      }
      add_curve_cases(out, wat + ".curves", w.curves);
      add_curve_cases(out, wat + ".xy_x_curves", w.xy_x_curves);
    }
  }
  const FusionConfig& f = *l.fusion;
  out.push_back(record_case("fusion", f, write_fusion_config));
  // The pointers refer into `l.fusion`, so nothing is copied, and the names serve as labels only.
  // A new input has to be added to this table to get a case.
  const std::pair<const char*, const InputRef*> inputs[] = {{"ax", &f.ax},
                                                            {"ay", &f.ay},
                                                            {"az", &f.az},
                                                            {"wx", &f.wx},
                                                            {"wy", &f.wy},
                                                            {"wz", &f.wz},
                                                            {"gps_lat", &f.gps_lat},
                                                            {"gps_lon", &f.gps_lon},
                                                            {"gps_alt", &f.gps_alt},
                                                            {"gps_speed", &f.gps_speed},
                                                            {"gps_course", &f.gps_course}};
  for (const auto& [name, input] : inputs) {
    out.push_back(record_case(std::string("fusion.") + name, *input, write_input_ref));
  }
  out.push_back(record_case("fusion.mono", f.mono, write_mono_config));
  add_filter_case(out, "fusion.accel_filter", f.accel_filter);
  add_filter_case(out, "fusion.gyro_filter", f.gyro_filter);
  out.push_back(record_case("vehicle", *l.vehicle, write_vehicle_config));
  out.push_back(record_case("video", *l.video, write_video_config));
  for (const VideoViewConfig& v : l.video->views) {
    out.push_back(record_case("video.views", v, write_video_view_config));
  }
  for (const auto& c : l.channel_cals) {
    out.push_back(record_case("channel_cals", c, write_channel_cal_config));
  }
  for (const auto& c : l.channel_filters) {
    out.push_back(record_case("channel_filters", c, write_channel_filter_config));
    add_filter_case(out, "channel_filters.filter", c.filter);
  }
  for (const auto& c : l.virtual_channels) {
    out.push_back(record_case("virtual_channels", c, write_virtual_channel_config));
  }
  out.push_back(record_case("laps", l.laps, write_lap_config));
  out.push_back(record_case("laps.trigger", *l.laps.trigger, write_trigger_config));
  out.push_back(record_case("laps.gate", *l.laps.gate, write_gate_config));
  out.push_back(record_case("laps.lap0", *l.laps.lap0, write_lap0_config));
  out.push_back(record_case("minimap", *l.minimap, write_minimap_config));
  out.push_back(record_case("analyseur_son", *l.analyseur_son, write_analyseur_config));
  for (const AliasConfig& a : l.aliases) {
    out.push_back(record_case("aliases", a, write_alias_config));
    for (const AliasCandidate& c : a.candidates) {
      out.push_back(record_case("aliases.candidates", c, write_alias_candidate));
    }
  }
  for (const GlossaryEntry& e : l.glossary) {
    out.push_back(record_case("glossary", e, write_glossary_entry));
  }
}

TEST(GoldenFiles, TheirRecordsSetEveryStoredMemberAndHoldEveryPlotKind) {
  const LayoutConfig layout = golden::user_layout();
  std::set<PlotKind> kinds;
  for (const TabConfig& t : layout.tabs) {
    // A set, so the window in the closed-map tab, which repeats a kind, does not raise the count.
    // A kind that no tab holds leaves the count short.
    for (const WindowConfig& w : t.windows) kinds.insert(w.kind);
  }
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kPlotKindCount));
  // Saved floating, saved automatically tiled: both arrangements are in the files.
  EXPECT_EQ(golden::auto_layout().mode, WindowArrangement::Tiles);
  std::vector<RecordCase> cases;
  add_layout_cases(cases, layout);
  const Prefs p = golden::prefs();
  cases.push_back(
      record_case("prefs", p, write_prefs, {},
                  {"map_tiles_plan_url", "map_tiles_satellite_url", "openf1_api_base",
                   "open_meteo_api_base", "opentopodata_api_base", "maptiler_api_base"}));
  cases.push_back(record_case("prefs.lap0", *p.lap0, write_lap0_config));
  for (const GlossaryEntry& e : golden::glossary()) {
    cases.push_back(record_case("glossary file", e, write_glossary_entry));
  }
  // Non-fatal checks, so one run lists the offending members of all the records. Comparing with an
  // empty vector makes the failure message print their names.
  for (const RecordCase& c : cases) {
    EXPECT_EQ(members_at_default(c.set, c.fresh, c.exempt), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(absent_members(c), std::vector<std::string>{}) << c.what;
  }
}

// A closed map is captured with every map member empty; its tab keeps that text.
TEST(GoldenFiles, HoldATabWhoseMapIsClosed) {
  const LayoutConfig layout = golden::user_layout();
  const auto closed = std::find_if(layout.tabs.begin(), layout.tabs.end(),
                                   [](const TabConfig& t) { return !t.map_open; });
  // Fatal, because the iterator is dereferenced below and must not be the end.
  ASSERT_NE(closed, layout.tabs.end());
  // Only the name and windows are copied, so equality requires the rest of the tab, panes
  // included, to match a fresh TabConfig.
  TabConfig expected;
  expected.name = closed->name;
  expected.windows = closed->windows;
  EXPECT_TRUE(*closed == expected);
}

}  // namespace
}  // namespace vexo
