/*
 * Builds small sessions in memory, lays layout records over them with apply_layout and checks the
 * resulting app state, from channel settings and tabs to maps, video and map key. The helpers make
 * the session, curves and windows, and apply_channel finds a channel again by name after each
 * call, since applying a layout can add and remove channels. Two questions run through the tests:
 * whether an absent or empty record keeps the current value or resets it, and what happens to
 * names the session lacks. The last test closes the loop by capturing, applying and capturing
 * again.
 */
#include "session/layout/layout_apply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_test_support.h"
#include "data/position_source.h"
#include "plot_model/common/curve_display.h"
#include "session/layout/layout_capture.h"
#include "session/layout/map_key_store.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"
#include "video_model/video_config.h"

namespace vexo {
namespace {

using testing::small_session;
using testing::TempHome;
using testing::window_of_channels;

// Channel k holds (k + 1) × i at sample i, so speed is i, rpm 2 i, throttle 3 i, gps_lat 4 i and
// gps_lng 5 i, for i from 0 to 49. The expected numbers and channel indices in the tests rest on
// this order.
AppState apply_state_with_session() {
  AppState s;
  s.loaded.session = small_session(50, {"speed", "rpm", "throttle", "gps_lat", "gps_lng"});
  reset_to_single_tab(s.view);
  return s;
}

// Only the channel name is set; the other fields keep the defaults of a saved curve.
CurveConfig apply_curve(std::string channel) {
  CurveConfig c;
  c.channel = std::move(channel);
  return c;
}

// The curves follow the order of the names, which tests rely on when they compare by index.
WindowConfig apply_window(std::string title, std::vector<std::string> channels,
                          PlotKind kind = PlotKind::Time) {
  WindowConfig w;
  w.title = std::move(title);
  w.kind = kind;
  for (std::string& c : channels) w.curves.push_back(apply_curve(std::move(c)));
  return w;
}

// Needs a loaded session and returns null when no channel has exactly this name. The pointer leads
// into the session's channel vector, so look the channel up again after each apply_layout.
const Channel* apply_channel(const AppState& s, std::string_view name) {
  const auto i = find_channel_exact(*s.loaded.session, name);
  return i ? &s.loaded.session->channels[*i] : nullptr;
}

// An empty list means two things here: for aliases and glossary it is "not given" and keeps the
// current ones, for pins it is "none" and clears them. Lists that are given replace the old ones
// whole, which is why the channel v disappears once the layout brings only w.
TEST(LayoutApply, AliasesOnlyWhenGivenPinsAlways) {
  TempHome home;
  AppState s = apply_state_with_session();
  // The channel v is not in the session yet; it appears only if apply_layout runs the aliases.
  s.analysis.aliases = {AliasConfig{.target = "v", .candidates = {{"speed", 1.0, 0.0}}}};
  s.channel_list.pins = {{"speed", true}, {"rpm", true}};
  s.channel_list.glossary = {{"speed", "kept"}};
  LayoutConfig layout;  // empty aliases, glossary and pins
  apply_layout(s, layout);
  EXPECT_EQ(s.analysis.aliases.size(), 1u);
  EXPECT_TRUE(apply_channel(s, "v"));  // the aliases ran again on the kept list
  EXPECT_EQ(s.channel_list.glossary.at("speed"), "kept");
  EXPECT_TRUE(s.channel_list.pins.empty());

  // A repeated pin collapses into one entry, and a glossary name given twice keeps its last text.
  layout.pins = {"rpm", "rpm", "throttle"};
  layout.glossary = {{"speed", "first"}, {"rpm", "r"}, {"speed", "later wins"}};
  layout.aliases = {AliasConfig{.target = "w", .candidates = {{"rpm", 2.0, 0.0}}}};
  apply_layout(s, layout);
  EXPECT_EQ(s.channel_list.pins,
            (std::unordered_map<std::string, bool>{{"rpm", true}, {"throttle", true}}));
  EXPECT_EQ(s.channel_list.glossary,
            (std::unordered_map<std::string, std::string>{{"speed", "later wins"}, {"rpm", "r"}}));
  EXPECT_FALSE(apply_channel(s, "v"));
  ASSERT_TRUE(apply_channel(s, "w"));
  // At sample 3 rpm is 6, and the alias factor 2 makes it 12.
  EXPECT_EQ(apply_channel(s, "w")->values[3], 12.0);  // rpm is 2 i
}

// Tabs, arrangement, pins, sorting and analyser settings wait for a session; aliases and glossary
// are taken at once. Each setting in the layout differs from the current one, so a wrongly applied
// one would show.
TEST(LayoutApply, WithoutSessionOnlyAliasesAndGlossaryChange) {
  TempHome home;
  AppState s;
  reset_to_single_tab(s.view);
  s.view.tabs[0].name = "mine";
  s.channel_list.pins = {{"speed", true}};
  LayoutConfig layout;
  layout.aliases = {AliasConfig{.target = "v"}};
  layout.glossary = {{"speed", "vitesse"}};
  layout.tabs = {TabConfig{.name = "other"}};
  layout.mode = WindowArrangement::Floating;
  layout.channel_sort_az = true;
  layout.analyseur_son = AnalyseurConfig{.cylindres = 8};
  AppState before_view;
  apply_layout(s, layout);
  EXPECT_EQ(s.analysis.aliases, layout.aliases);
  EXPECT_EQ(s.channel_list.glossary.at("speed"), "vitesse");
  EXPECT_EQ(s.view.tabs.size(), 1u);
  EXPECT_EQ(s.view.tabs[0].name, "mine");
  EXPECT_EQ(s.view.arrangement, WindowArrangement::Tiles);
  EXPECT_FALSE(s.channel_list.channel_sort_az);
  // Still the default of 4, not the layout's 8.
  EXPECT_EQ(s.analysis.analyseur.cylindres, 4u);
  EXPECT_EQ(s.channel_list.pins.size(), 1u);
}

// The session of a file that came with its own channel settings and formulas.
AppState apply_state_with_file_settings() {
  // The formulas carry no values here, so values found after apply_layout prove that it evaluated
  // them. Of the two, shared_formula is also named by apply_channel_layout, with another
  // expression, and file_formula is not.
  AppState s = apply_state_with_session();
  Dataset& ds = *s.loaded.session;
  ds.channels[0].cal = ChannelCal{2.0, 0.0, "km/h"};  // speed
  ds.channels[1].filter = FilterLowPass{4.0};         // rpm
  Channel f;
  f.name = "file_formula";
  f.formula = "speed * 2";
  // push_back stores a copy, so the same object can be renamed and reused for the second formula.
  ds.channels.push_back(f);
  f.name = "shared_formula";
  f.formula = "rpm";
  ds.channels.push_back(f);
  return s;
}

// Mixes usable entries with ones that must be passed over: a calibration for a channel that does
// not exist, a formula under a recorded channel's name and a second formula under a name already
// used.
LayoutConfig apply_channel_layout() {
  LayoutConfig layout;
  layout.channel_cals = {{"throttle", 10.0, 1.0, "%"}, {"missing", 1.0, 0.0, "x"}};
  layout.channel_filters = {{"throttle", FilterMovingAverage{50.0}}};
  layout.virtual_channels = {{"shared_formula", "rpm + 1"},
                             {"speed", "1"},  // a recorded channel's name: never a formula
                             {"layout_formula", "throttle * 3"},
                             {"layout_formula", "throttle * 4"}};
  return layout;
}

// Without options the layout is the only source of channel settings. The file's calibration of
// speed, filter of rpm and file_formula go although the layout says nothing about them, and
// shared_formula takes the layout's expression.
TEST(LayoutApply, LoadingALayoutReplacesTheSessionsChannelSettings) {
  TempHome home;
  AppState s = apply_state_with_file_settings();
  apply_layout(s, apply_channel_layout());
  EXPECT_FALSE(apply_channel(s, "speed")->cal);
  // The layout's formula "1" for speed must not overwrite recorded samples.
  EXPECT_FALSE(apply_channel(s, "speed")->formula);
  EXPECT_EQ(apply_channel(s, "rpm")->filter, Filter{FilterNone{}});
  EXPECT_EQ(apply_channel(s, "throttle")->cal, (ChannelCal{10.0, 1.0, "%"}));
  EXPECT_EQ(apply_channel(s, "throttle")->filter, Filter{FilterMovingAverage{50.0}});
  EXPECT_FALSE(apply_channel(s, "file_formula"));
  // A calibration alone never creates a channel.
  EXPECT_FALSE(apply_channel(s, "missing"));
  ASSERT_TRUE(apply_channel(s, "shared_formula"));
  EXPECT_EQ(apply_channel(s, "shared_formula")->formula, "rpm + 1");
  const Channel* made = apply_channel(s, "layout_formula");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->formula, "throttle * 3");  // the first entry of a name
  // A formula channel is known by its formula field; is_virtual stays false for it.
  EXPECT_FALSE(made->is_virtual);
  EXPECT_FALSE(made->cal);
  // The formulas have their values once the layout is in.
  ASSERT_FALSE(made->values.empty());
  EXPECT_TRUE(std::isfinite(made->values[5]));
  // The channel order of the others is kept, the layout's formulas after them.
  std::vector<std::string> names;
  for (const Channel& ch : s.loaded.session->channels) names.push_back(ch.name);
  EXPECT_EQ(names, (std::vector<std::string>{"speed", "rpm", "throttle", "gps_lat", "gps_lng",
                                             "shared_formula", "layout_formula"}));

  // Empty lists wipe every setting and formula.
  apply_layout(s, LayoutConfig{});
  // The second layout is empty, so even what the first one brought in is gone.
  for (const Channel& ch : s.loaded.session->channels) {
    EXPECT_FALSE(ch.cal) << ch.name;
    EXPECT_FALSE(ch.formula) << ch.name;
    EXPECT_EQ(ch.filter, Filter{FilterNone{}}) << ch.name;
  }
}

// With keep_session_channel_settings the two sources are combined by channel. What the layout
// names wins, as for throttle and shared_formula; what it leaves out stays as in the file, as for
// speed, rpm and file_formula.
TEST(LayoutApply, SessionInstallLaysTheLayoutOverTheFilesOwnSettings) {
  TempHome home;
  AppState s = apply_state_with_file_settings();
  apply_layout(s, apply_channel_layout(),
               ApplyLayoutOptions{.keep_session_channel_settings = true});
  EXPECT_EQ(apply_channel(s, "speed")->cal, (ChannelCal{2.0, 0.0, "km/h"}));
  // Keeping the file's settings does not change the rule for recorded channels: speed still gets
  // no formula.
  EXPECT_FALSE(apply_channel(s, "speed")->formula);
  EXPECT_EQ(apply_channel(s, "rpm")->filter, Filter{FilterLowPass{4.0}});
  EXPECT_EQ(apply_channel(s, "throttle")->cal, (ChannelCal{10.0, 1.0, "%"}));
  ASSERT_TRUE(apply_channel(s, "file_formula"));
  EXPECT_EQ(apply_channel(s, "file_formula")->formula, "speed * 2");
  EXPECT_EQ(apply_channel(s, "shared_formula")->formula, "rpm + 1");
  ASSERT_TRUE(apply_channel(s, "layout_formula"));
  EXPECT_EQ(apply_channel(s, "layout_formula")->formula, "throttle * 3");
  // file_formula came without values, so it was evaluated during the apply even though the layout
  // does not mention it.
  ASSERT_FALSE(apply_channel(s, "file_formula")->values.empty());
  EXPECT_TRUE(std::isfinite(apply_channel(s, "file_formula")->values[5]));

  // A layout calibration or filter of a channel replaces the file's for that channel.
  LayoutConfig over;
  over.channel_cals = {{"speed", 3.0, 0.5, "m/s"}};
  over.channel_filters = {{"rpm", FilterMovingAverage{20.0}}};
  // Calibrations are replaced, not combined: speed goes from factor 2 to 3 with offset 0.5, not to
  // 6.
  apply_layout(s, over, ApplyLayoutOptions{.keep_session_channel_settings = true});
  EXPECT_EQ(apply_channel(s, "speed")->cal, (ChannelCal{3.0, 0.5, "m/s"}));
  EXPECT_EQ(apply_channel(s, "rpm")->filter, Filter{FilterMovingAverage{20.0}});
}

// Calibrations and filters are matched by name, and a session may hold two channels of one name.
// Only the first takes them, the one a lookup by name finds.
TEST(LayoutApply, OnlyTheFirstChannelOfANameTakesCalibrationAndFilter) {
  TempHome home;
  AppState s = apply_state_with_session();
  Channel twin = s.loaded.session->channels[0];
  s.loaded.session->channels.push_back(twin);
  LayoutConfig layout;
  layout.channel_cals = {{"speed", 5.0, 0.0, "u"}};
  layout.channel_filters = {{"speed", FilterLowPass{1.0}}};
  apply_layout(s, layout);
  EXPECT_TRUE(s.loaded.session->channels[0].cal);
  EXPECT_EQ(s.loaded.session->channels[0].filter, Filter{FilterLowPass{1.0}});
  // The layout adds no channel, so the last one is still the twin.
  EXPECT_FALSE(s.loaded.session->channels.back().cal);
  EXPECT_EQ(s.loaded.session->channels.back().filter, Filter{FilterNone{}});
}

// A saved active tab past the end falls to the last one: 7 with three tabs becomes index 2. A
// rename in progress refers to a tab of the old list by its index, so it cannot go on over the new
// tabs.
TEST(LayoutApply, ActiveTabIsLoweredAndTheRenameCancelled) {
  TempHome home;
  AppState s = apply_state_with_session();
  s.view.renaming_tab = 0;
  s.view.rename_focus = true;
  LayoutConfig layout;
  layout.active_tab = 7;
  layout.tabs = {TabConfig{.name = "a"}, TabConfig{.name = "b"},
                 TabConfig{.name = "c", .windows = {apply_window("w", {"speed"})}}};
  apply_layout(s, layout);
  EXPECT_EQ(s.view.active_tab, 2u);
  ASSERT_EQ(s.view.windows.size(), 1u);  // the active tab's windows are the live ones
  // The active tab's windows are moved to the view, not copied; its own list stays empty until the
  // tab is parked.
  EXPECT_TRUE(s.view.tabs[2].windows.empty());
  EXPECT_FALSE(s.view.renaming_tab);
  EXPECT_FALSE(s.view.rename_focus);
}

// A name is made up only for a tab without one, in the current language and by its position
// counted from 1.
TEST(LayoutApply, TabNamesInBothLanguages) {
  TempHome home;
  struct Case {
    Lang lang;
    const char* first;
    const char* second;
  };
  for (const Case c :
       {Case{Lang::Fr, "Panneau 1", "Panneau 2"}, Case{Lang::En, "Panel 1", "Panel 2"}}) {
    // Set before apply_layout, because the default names are stored as plain text when the tabs
    // are made.
    ScopedLang lang(c.lang);
    AppState s = apply_state_with_session();
    // The single-panel layout of older files.
    LayoutConfig legacy;
    // Windows given without any tab go into a single tab made for them.
    legacy.windows = {apply_window("one", {"speed"}), apply_window("two", {"rpm"})};
    apply_layout(s, legacy);
    ASSERT_EQ(s.view.tabs.size(), 1u);
    EXPECT_EQ(s.view.tabs[0].name, c.first);
    EXPECT_EQ(s.view.windows.size(), 2u);
    EXPECT_FALSE(s.view.map_state);

    LayoutConfig blank;
    // The second name consists of a space, a tab and a no-break space in UTF-8, and still counts
    // as blank. The first keeps its trailing space: names are tested for blankness but not
    // trimmed.
    blank.tabs = {TabConfig{.name = "kept "}, TabConfig{.name = " \t\xc2\xa0"}};
    apply_layout(s, blank);
    ASSERT_EQ(s.view.tabs.size(), 2u);
    EXPECT_EQ(s.view.tabs[0].name, "kept ");
    EXPECT_EQ(s.view.tabs[1].name, c.second);

    apply_layout(s, LayoutConfig{});  // no tab at all still leaves one
    ASSERT_EQ(s.view.tabs.size(), 1u);
    EXPECT_EQ(s.view.tabs[0].name, c.first);
    EXPECT_TRUE(s.view.windows.empty());
  }
}

// Windows and maps share one counter. Each tab takes numbers for its windows first and then for
// its map: 0, 1 and 2 for the first tab, 3, 4 and 5 for the second, which leaves 6 as the next.
TEST(LayoutApply, WindowsAndMapsAreNumberedInTheOrderMade) {
  TempHome home;
  AppState s = apply_state_with_session();
  const TabConfig tab{.name = "t",
                      .windows = {apply_window("a", {"speed"}), apply_window("b", {"rpm"})},
                      .map_open = true};
  LayoutConfig layout;
  layout.tabs = {tab, tab};
  apply_layout(s, layout);
  ASSERT_EQ(s.view.tabs.size(), 2u);
  ASSERT_EQ(s.view.windows.size(), 2u);
  EXPECT_EQ(s.view.windows[0].id, 0u);
  EXPECT_EQ(s.view.windows[1].id, 1u);
  ASSERT_TRUE(s.view.map_state);
  EXPECT_EQ(s.view.map_state->id_salt, 2u);
  // The second tab is not the active one, so its windows are read from the tab and not from the
  // view.
  ASSERT_EQ(s.view.tabs[1].windows.size(), 2u);
  EXPECT_EQ(s.view.tabs[1].windows[0].id, 3u);
  EXPECT_EQ(s.view.tabs[1].windows[1].id, 4u);
  ASSERT_TRUE(s.view.tabs[1].map_state);
  EXPECT_EQ(s.view.tabs[1].map_state->id_salt, 5u);
  EXPECT_EQ(s.view.next_window_id, 6u);
}

// The saved titles keep the numbers given by the run that made them: new windows count on
// past the highest, so none repeats a title on screen; other titles leave the count alone.
TEST(LayoutApply, NumberingContinuesPastTheRestoredTitles) {
  TempHome home;
  // The next number is the larger of the count of windows made and the highest title number plus
  // one. With #12 and #3 that is 13; with #0 and #1 two windows already give 2. In the fourth row
  // no title ends in a long dash, # and digits alone, so its four windows simply give 4.
  const struct {
    std::vector<std::string> titles;
    std::uint64_t next;
  } cases[] = {
      {{"speed — #1"}, 2},
      {{"X/Y — #12", "rpm — #3"}, 13},
      {{"speed — #0", "rpm — #1"}, 2},  // already below the count
      {{"tour 3", "rpm — #", "rpm — #4b", "rpm - #9"}, 4},
      {{"a — #9", "b"}, 10},
  };
  for (const auto& c : cases) {
    AppState s = apply_state_with_session();
    LayoutConfig layout;
    // No tab is given, so all the windows land in the one live tab.
    for (const std::string& t : c.titles) layout.windows.push_back(apply_window(t, {"speed"}));
    apply_layout(s, layout);
    ASSERT_EQ(s.view.windows.size(), c.titles.size());
    EXPECT_EQ(s.view.next_window_id, c.next) << c.titles.front();
  }
}

// Follows a curve without its channel through restoring and saving. The row's restored flag says
// whether the window survives, and restored_curves how many curves it has then. Time and Table
// windows left with no curve are dropped, while Gg and Histogram windows stay open empty.
TEST(LayoutApply, CurvesOnChannelsTheFileLacksWaitUnderTheirNames) {
  TempHome home;
  struct Case {
    PlotKind kind;
    std::vector<std::string> channels;
    std::size_t restored_curves;
    bool restored;
  };
  // A curve named after a channel the file lacks keeps its window; one without a name (a
  // dangling curve of an older save) has nothing to come back to.
  const Case cases[] = {
      {PlotKind::Time, {"gone", "rpm", "also_gone"}, 3, true},
      {PlotKind::Xy, {"gone"}, 1, true},
      {PlotKind::Table, {"gone", "also_gone"}, 2, true},
      {PlotKind::Gauge, {"gone"}, 1, true},
      {PlotKind::Time, {""}, 0, false},
      {PlotKind::Table, {""}, 0, false},
      {PlotKind::Gg, {""}, 0, true},
      {PlotKind::Histogram, {""}, 0, true},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(static_cast<int>(c.kind)) + " " + c.channels[0];
    AppState s = apply_state_with_session();
    WindowConfig config = apply_window("lost", c.channels, c.kind);
    // A distinct colour shows that a waiting curve keeps its look and not just its name.
    config.curves[0].color = CurveColor{1, 2, 3, 255};
    // The X list is given to every kind, so it also shows that a waiting X curve does not save a
    // Time or Table window whose own curves are all nameless.
    config.xy_x_curves = {apply_curve("x_gone")};
    LayoutConfig layout;
    layout.tabs = {TabConfig{.windows = {config}}};
    apply_layout(s, layout);
    ASSERT_EQ(s.view.windows.size(), c.restored ? 1u : 0u) << label;
    // A dropped window leaves nothing further to compare.
    if (!c.restored) continue;
    const PlotWindow& w = s.view.windows[0];
    EXPECT_EQ(w.kind, c.kind);
    ASSERT_EQ(w.curves.size(), c.restored_curves) << label;
    // Curves keep their saved order, absent ones included, so index i fits both lists. In the rows
    // with an empty name there are no curves and the loop does not run.
    for (std::size_t i = 0; i < w.curves.size(); ++i) {
      const PlotCurve& curve = w.curves[i];
      if (c.channels[i] == "rpm") {
        EXPECT_FALSE(curve.absent_channel);
        // A present channel among absent ones still draws all 50 samples.
        EXPECT_EQ(curve_series(curve, *s.loaded.session).values.size(), 50u);
        continue;
      }
      EXPECT_EQ(curve.absent_channel, c.channels[i]) << label;
      // The channel index is a marker and not a place in the session's list. curve_series copes
      // with it by giving an empty series; code that indexes the channels directly has to check
      // for it first.
      EXPECT_EQ(curve.channel, kAbsentChannel);
      EXPECT_TRUE(curve_series(curve, *s.loaded.session).values.empty());
    }
    if (c.restored_curves) {
      EXPECT_EQ(w.curves[0].color, (CurveColor{1, 2, 3, 255}));
    }
    ASSERT_EQ(w.xy_x_curves.size(), 1u);
    EXPECT_EQ(w.xy_x_curves[0].absent_channel, "x_gone");
    // Captured again under the same names, as the automatic save writes them.
    const LayoutConfig again = capture_layout(s);
    ASSERT_EQ(again.tabs.size(), 1u);
    ASSERT_EQ(again.tabs[0].windows.size(), 1u);
    // The save has to write the waiting name and not the marker, or the curve could not come back
    // with a file that has the channel.
    const WindowConfig& saved = again.tabs[0].windows[0];
    ASSERT_EQ(saved.curves.size(), c.restored_curves);
    for (std::size_t i = 0; i < saved.curves.size(); ++i)
      EXPECT_EQ(saved.curves[i].channel, c.channels[i]) << label;
    ASSERT_EQ(saved.xy_x_curves.size(), 1u);
    EXPECT_EQ(saved.xy_x_curves[0].channel, "x_gone");
  }
}

// Gives one window a non-default value for many settings and checks that each arrives, with an
// absent channel first to show that the settings of the second curve do not slide onto it.
TEST(LayoutApply, WindowSettingsAndCurves) {
  TempHome home;
  AppState s = apply_state_with_session();
  WindowConfig w = apply_window("w", {"missing", "rpm"}, PlotKind::Xy);
  w.curves[1].filter = FilterMovingAverage{200.0};
  w.curves[1].color = CurveColor{9, 8, 7, 255};
  // Must be held to the largest unsigned value: cutting 2^40 to 32 bits would give 0 and put the
  // curve in the first area.
  w.curves[1].area = 1ull << 40;  // wider than the live setting
  w.curves[1].best_fit = 3;
  w.curves[1].hidden = true;
  w.xy_x_curves = {apply_curve("speed"), apply_curve("gone")};
  w.rect = StoredRect{0.1f, 0.1f, 0.5f, 0.5f};
  w.settings.hist.hist_bins = 12;
  w.settings.time.step_ms = 25.0;
  w.settings.time.linked = false;
  w.settings.time.seg_mode = SegMode::Step;
  w.settings.time.area_heights = {};
  LayoutConfig layout;
  // Calibrations have to be in place before the curves are built. Raw rpm reaches 2 × 49 = 98 and
  // the calibrated one 196, so the bound of 160 on full_max below fails if the cache was filled
  // from raw values.
  layout.channel_cals = {{"rpm", 2.0, 0.0, ""}};
  layout.tabs = {TabConfig{.windows = {w}}};
  apply_layout(s, layout);
  ASSERT_EQ(s.view.windows.size(), 1u);
  const PlotWindow& pw = s.view.windows[0];
  EXPECT_EQ(pw.kind, PlotKind::Xy);
  ASSERT_EQ(pw.curves.size(), 2u);  // the missing channel's curve waits in its place
  EXPECT_EQ(pw.curves[0].absent_channel, "missing");
  const PlotCurve& c = pw.curves[1];
  // rpm is the second channel of the session, index 1.
  EXPECT_EQ(c.channel, 1u);
  EXPECT_EQ(c.color, (CurveColor{9, 8, 7, 255}));
  EXPECT_EQ(c.filter, Filter{FilterMovingAverage{200.0}});
  EXPECT_EQ(c.area, std::numeric_limits<unsigned>::max());
  EXPECT_EQ(c.best_fit, 3u);
  EXPECT_TRUE(c.hidden);
  // The cache reflects the channel's calibration: rpm is 2 i, shown 4 i.
  EXPECT_GT(c.full_max, 2.0 * 2.0 * 40.0);
  ASSERT_EQ(pw.xy_x_curves.size(), 2u);
  EXPECT_EQ(pw.xy_x_curves[0].channel, 0u);
  EXPECT_EQ(pw.xy_x_curves[1].absent_channel, "gone");
  EXPECT_EQ(pw.restore_rect, (RelativeRect{0.1f, 0.1f, 0.5f, 0.5f}));
  EXPECT_EQ(pw.settings.hist.hist_bins, 12u);
  EXPECT_EQ(pw.settings.time.step_ms, 25.0);
  EXPECT_FALSE(pw.settings.time.linked);
  EXPECT_EQ(pw.settings.time.seg_mode, SegMode::Step);
  // Absent report settings and empty heights keep the new window's defaults.
  const PlotWindow fresh = new_plot_window(0, "", {}, YLayoutSharedAuto{});
  EXPECT_EQ(pw.settings.time.seg_step_m, fresh.settings.time.seg_step_m);
  EXPECT_EQ(pw.settings.time.keep_pct, fresh.settings.time.keep_pct);
  EXPECT_EQ(pw.settings.time.corner_cfg, fresh.settings.time.corner_cfg);
  EXPECT_EQ(pw.settings.time.area_heights, fresh.settings.time.area_heights);
}

// Covers three records: a map with automatic choices, one set by hand, and one with an automatic
// colour scale. Whether a stored name is used depends on the flags beside it.
TEST(LayoutApply, MapsFromTheirRecords) {
  TempHome home;
  AppState s = apply_state_with_session();
  Dataset& ds = *s.loaded.session;
  // Adds a second position pair and a slip channel, all with the values of speed, so the maps have
  // something to choose between.
  for (const char* name : {"x_lat", "x_lng", "fus_slip"}) {
    Channel ch;
    ch.name = name;
    ch.values = ds.channels[0].values;
    ds.channels.push_back(ch);
  }
  const auto [best_lat, best_lng] = best_position_channel_names(ds);
  // If the best pair were x_lat itself, the checks could not tell a fresh choice from the stored
  // name.
  ASSERT_NE(best_lat, "x_lat");

  // Without map_gps_manual the stored pair is only what an earlier session used, so it is replaced
  // by the best pair of this session even though x_lat and x_lng exist.
  TabConfig automatic{.map_open = true, .map = {.map_lat = "x_lat", .map_lng = "x_lng"}};
  automatic.map.map_color = "missing";
  automatic.map.map_color_auto = true;
  // The stored slip sign marks the empty slip channel as a choice, so no slip channel is picked.
  // The automatic map stores no sign and gets fus_slip with the sign -1.
  TabConfig manual{.map_open = true,
                   .map = {.map_rect = StoredRect{0.2f, 0.2f, 0.3f, 0.3f},
                           .map_lat = "x_lat",
                           .map_lng = "x_lng",
                           .map_gps_manual = true,
                           .map_car = false,
                           .map_slip = std::nullopt,
                           .map_slip_sign = 1.0,
                           .map_color = "rpm",
                           .map_color_auto = false,
                           .map_color_lo = 3.0,
                           .map_corners = true,
                           .map_corner_cfg = CornerConfig{.r_enter = 90.0},
                           .map_background = MapBackground::Aucun}};
  TabConfig auto_scale{.map_open = true};
  auto_scale.map.map_color = "throttle";
  auto_scale.map.map_color_auto = true;
  LayoutConfig layout;
  layout.tabs = {automatic, manual, auto_scale};
  apply_layout(s, layout);
  // Moves the live map of the active tab back into its tab, so that all three can be read through
  // the tab list.
  park_active_tab(s.view);

  const GpsMapState& a = *s.view.tabs.at(0).map_state;
  EXPECT_EQ(a.settings.map_lat, best_lat);
  EXPECT_EQ(a.settings.map_lng, best_lng);
  EXPECT_FALSE(a.settings.map_gps_manual);
  EXPECT_FALSE(a.settings.map_color);          // the session lacks that channel
  EXPECT_EQ(a.settings.map_slip, "fus_slip");  // no slip sign stored: the new map's choice
  EXPECT_EQ(a.settings.map_slip_sign, -1.0);
  EXPECT_TRUE(a.settings.map_car);
  EXPECT_FALSE(map_corners(a.settings));
  EXPECT_EQ(a.settings.map_background, MapBackground::Plan);
  EXPECT_FALSE(a.pending_rect);

  const GpsMapState& m = *s.view.tabs.at(1).map_state;
  EXPECT_EQ(m.settings.map_lat, "x_lat");
  EXPECT_EQ(m.settings.map_lng, "x_lng");
  EXPECT_TRUE(m.settings.map_gps_manual);
  EXPECT_FALSE(m.settings.map_car);
  EXPECT_FALSE(m.settings.map_slip);
  EXPECT_EQ(m.settings.map_slip_sign, 1.0);
  EXPECT_EQ(m.settings.map_color, "rpm");
  EXPECT_EQ(m.settings.map_color_lo, 3.0);
  // No upper limit was stored, so it keeps its default beside the stored lower limit of 3.
  EXPECT_EQ(m.settings.map_color_hi, 1.0);
  EXPECT_TRUE(map_corners(m.settings));
  EXPECT_EQ(map_corner_config(m.settings).r_enter, 90.0);
  EXPECT_EQ(m.settings.map_background, MapBackground::Aucun);
  EXPECT_EQ(m.pending_rect, (RelativeRect{0.2f, 0.2f, 0.3f, 0.3f}));

  // An automatic scale takes the colour channel's range over the track's fixes: throttle is
  // 3 i, and with gps_lat 4 i and gps_lng 5 i the fixes are i = 1 … 22 (i = 0 is (0, 0), and
  // beyond 22 the latitude passes 90°).
  const GpsMapState& c = *s.view.tabs.at(2).map_state;
  EXPECT_EQ(c.settings.map_color, "throttle");
  // 3 × 1 and 3 × 22. Over the whole session the range would be 0 to 147, so fixes left off the
  // track have to be left out of the scale as well.
  EXPECT_EQ(c.settings.map_color_lo, 3.0);
  EXPECT_EQ(c.settings.map_color_hi, 66.0);
}

// A pair chosen by hand names a session's channels; merged under the session's prefix, they
// are found again there, and a name found nowhere is kept as chosen.
TEST(LayoutApply, AHandChosenMapPairFollowsAMerge) {
  TempHome home;
  AppState s;
  // The plain name gps_lat is in this session only under a prefix, and under two of them.
  s.loaded.session =
      small_session(50, {"base:gps_lat", "base:gps_lng", "cam:gps_lat", "cam:gps_lng"});
  reset_to_single_tab(s.view);
  LayoutConfig layout;
  layout.tabs = {TabConfig{
      .map_open = true, .map = {.map_lat = "gps_lat", .map_lng = "x_lng", .map_gps_manual = true}}};
  apply_layout(s, layout);
  park_active_tab(s.view);
  const GpsMapState& m = *s.view.tabs.at(0).map_state;
  // Both base:gps_lat and cam:gps_lat fit the plain name; the one that comes first in the session
  // is taken.
  EXPECT_EQ(m.settings.map_lat, "base:gps_lat");
  // With no match the name stays, and each half of the pair is looked up on its own.
  EXPECT_EQ(m.settings.map_lng, "x_lng");
  EXPECT_TRUE(m.settings.map_gps_manual);
}

// A stored saut_max_pct of exactly 15 comes back as 20, the value a layout without an analyser
// record gives. Its neighbours 15.5 and 8 are taken as they are, so this is a match on one value
// and not a lower limit.
TEST(LayoutApply, AnalyserSettings) {
  TempHome home;
  struct Case {
    std::optional<double> saut;  // none: no analyser record
    double expected;
  };
  for (const Case c :
       {Case{15.0, 20.0}, Case{15.5, 15.5}, Case{std::nullopt, 20.0}, Case{8.0, 8.0}}) {
    AppState s = apply_state_with_session();
    // Neither the default 4 nor the layout's 6, so the check shows that a missing record resets
    // the analyser and does not keep the current settings.
    s.analysis.analyseur.cylindres = 12;
    LayoutConfig layout;
    if (c.saut) layout.analyseur_son = AnalyseurConfig{.saut_max_pct = *c.saut, .cylindres = 6};
    apply_layout(s, layout);
    EXPECT_EQ(s.analysis.analyseur.saut_max_pct, c.expected);
    EXPECT_EQ(s.analysis.analyseur.cylindres, c.saut ? 6u : 4u);
  }
}

// Whatever the layout says, the minimap is set again from it: an absent record closes it and gives
// the default rectangle, and the generation goes up by one for each apply.
TEST(LayoutApply, MinimapTakesItsRectangleAfresh) {
  TempHome home;
  AppState s = apply_state_with_session();
  s.analysis.minimap.open = true;
  s.analysis.minimap.last_rect = CornerRect{1, 2, 3, 4};
  // The generation is compared with its starting value, so the test does not depend on what that
  // is.
  const std::uint32_t counter = s.analysis.minimap.generation;
  LayoutConfig layout;
  apply_layout(s, layout);  // absent: closed, opaque, default rectangle
  EXPECT_FALSE(s.analysis.minimap.open);
  EXPECT_FALSE(s.analysis.minimap.transparent);
  EXPECT_FALSE(s.analysis.minimap.last_rect);
  EXPECT_EQ(s.analysis.minimap.pending_rect, (CornerRect{0.0f, 0.0f, 220.0f, 160.0f}));
  EXPECT_EQ(s.analysis.minimap.generation, counter + 1);

  // The record stores x, y, width and height, the state stores two corners: 10 + 200 = 210 and 20
  // + 100 = 120.
  layout.minimap = MinimapConfig{true, true, std::array<float, 4>{10, 20, 200, 100}};
  apply_layout(s, layout);
  EXPECT_TRUE(s.analysis.minimap.open);
  EXPECT_TRUE(s.analysis.minimap.transparent);
  EXPECT_EQ(s.analysis.minimap.last_rect, (CornerRect{10, 20, 210, 120}));
  EXPECT_EQ(s.analysis.minimap.pending_rect, s.analysis.minimap.last_rect);
  EXPECT_EQ(s.analysis.minimap.generation, counter + 2);
}

// One byte is enough where a file is judged by its name and kind, not by its content. The
// temporary stream is closed at the end of the statement, so the file is complete on return.
void apply_write_file(const std::filesystem::path& p) {
  std::ofstream(p) << "x";
}

// restore_video_window resolves the path first and then looks at the file it leads to. That must
// be a regular file with a video extension in upper or lower case, so a folder named folder.mp4 is
// refused, and a link takes its answer from its target and not from its own name.
TEST(LayoutApply, VideoPathFromALayoutIsTrustedOnlyWhenItIsAVideoFile) {
  TempDir dir("vexo_video");
  apply_write_file(dir / "run.MP4");
  apply_write_file(dir / "clip.insv");
  apply_write_file(dir / "notes.txt");
  apply_write_file(dir / "noext");
  std::filesystem::create_directory(dir / "folder.mp4");
  std::filesystem::create_symlink(dir / "notes.txt", dir / "link.mp4");
  std::filesystem::create_symlink(dir / "run.MP4", dir / "link_to_video.bin");
  // The temporary folder's own path can go through a link, so the expected path has to be resolved
  // as well.
  const std::filesystem::path canonical_run = std::filesystem::canonical(dir / "run.MP4");
  struct Case {
    std::string path;
    bool accepted;
  };
  // The last path is built with its length, 12, so the null character and the .txt after it stay
  // in the string. Read as a C string it would end at run.mp4.
  const Case cases[] = {
      {(dir / "run.MP4").string(), true},
      {(dir / "clip.insv").string(), true},
      {(dir / "sub" / ".." / "run.MP4").string(), false},  // "sub" does not exist
      {(dir / "." / "run.MP4").string(), true},
      {(dir / "notes.txt").string(), false},
      {(dir / "noext").string(), false},
      {(dir / "folder.mp4").string(), false},
      {(dir / "missing.mp4").string(), false},
      {(dir / "link.mp4").string(), false},  // judged by the file it leads to
      {(dir / "link_to_video.bin").string(), true},
      {"", false},
      {std::string("run.mp4\0.txt", 12), false},
  };
  for (const Case& c : cases) {
    const auto player = restore_video_window(VideoConfig{.path = c.path});
    EXPECT_EQ(player.has_value(), c.accepted) << c.path;
    if (player) {
      EXPECT_TRUE(player->path.is_absolute()) << c.path;
      // Saving writes the resolved path, so the layout captured next no longer depends on the
      // spelling of this one.
      EXPECT_EQ(video_window_to_config(*player).path, player->path.string());
    }
  }
  EXPECT_EQ(restore_video_window(VideoConfig{.path = (dir / "." / "run.MP4").string()})->path,
            canonical_run);
}

// The session spans UTC 1000 to 1004.9. No video record leaves the open video alone; a record
// replaces it, or closes it if its file is missing or its known span does not meet the session.
TEST(LayoutApply, VideoReplacedOrClosedByTheLayout) {
  TempHome home;
  TempDir dir("vexo_video");
  apply_write_file(dir / "run.mp4");
  // The window keeps the resolved path, so this is the form to compare with.
  const std::string path = std::filesystem::canonical(dir / "run.mp4").string();
  struct Case {
    const char* what;
    std::optional<VideoConfig> video;
    bool open_after;
  };
  // Runs from 1000 to 1010 and so covers the session.
  VideoConfig overlapping{.path = path, .epoch_utc = 1000.0, .duration_s = 10.0};
  VideoConfig before{.path = path, .epoch_utc = 900.0, .duration_s = 50.0};  // ends at 950
  // Without a start time nothing shows that the video lies elsewhere, so it is opened.
  VideoConfig unknown_span{.path = path};
  // A duration that is not a number counts as an unknown span, not as a mismatch.
  VideoConfig nan_duration{
      .path = path, .epoch_utc = 1001.0, .duration_s = std::numeric_limits<double>::quiet_NaN()};
  // The span would fit, but the file is gone; the previous video is closed all the same and not
  // kept in its place.
  VideoConfig missing{.path = (dir / "gone.mp4").string(), .epoch_utc = 1000.0, .duration_s = 5.0};
  const Case cases[] = {
      {"absent keeps", std::nullopt, true},       {"overlapping", overlapping, true},
      {"ends before the session", before, false}, {"no UTC span", unknown_span, true},
      {"NaN duration", nan_duration, true},       {"missing file", missing, false}};
  for (const Case& c : cases) {
    AppState s = apply_state_with_session();
    s.loaded.session->epoch_utc = 1000.0;  // samples 0 … 4.9 s
    // The path names no real file, which does not matter: the open video is not checked again when
    // the layout has no record.
    s.media.video = new_video_window(VideoSource{.path = "previous"});
    LayoutConfig layout;
    layout.video = c.video;
    apply_layout(s, layout);
    ASSERT_EQ(s.media.video.has_value(), c.open_after) << c.what;
    if (c.open_after) {
      EXPECT_EQ(s.media.video->path, c.video ? path : "previous") << c.what;
    }
  }
}

// The order of precedence is the stored key, then the layout's, then the one already in memory.
// The first part runs before anything is stored, the second after.
TEST(LayoutApply, MapKeyFromALayoutNeverOverridesTheStoredOne) {
  TempHome home;
  AppState s = apply_state_with_session();
  s.analysis.maptiler_key = "current";
  LayoutConfig layout;
  apply_layout(s, layout);
  EXPECT_EQ(s.analysis.maptiler_key, "current");  // nothing stored, nothing in the layout
  layout.maptiler_key = "from layout";
  apply_layout(s, layout);
  EXPECT_EQ(s.analysis.maptiler_key, "from layout");

  // Reading the key back shows that the store works, since a build without one cannot reach the
  // second part. The skip ends the test here, with the checks above already made.
  if (!store_map_key("stored").ok() ||
      read_stored_map_key() != std::optional<std::string>("stored")) {
    GTEST_SKIP() << "no key store on this build";
  }
  apply_layout(s, layout);
  // The layout still carries its own key at this point and loses to the stored one.
  EXPECT_EQ(s.analysis.maptiler_key, "stored");
  // With the layout's key empty too, the stored key still replaces the one changed in memory.
  layout.maptiler_key.clear();
  s.analysis.maptiler_key = "edited";
  apply_layout(s, layout);
  EXPECT_EQ(s.analysis.maptiler_key, "stored");
}

// Fills the state with settings away from their defaults, over two tabs and both kinds of pane,
// and expects applying a capture to change nothing that a capture records. A setting saved but not
// restored, or restored in another form, shows as a difference.
TEST(LayoutApply, CaptureApplyCaptureGivesTheSameRecord) {
  TempHome home;
  TempDir dir("vexo_video");
  apply_write_file(dir / "run.mp4");
  AppState s = apply_state_with_session();
  Dataset& ds = *s.loaded.session;
  ds.channels[0].cal = ChannelCal{3.6, 0.0, "km/h"};
  ds.channels[2].filter = FilterLowPass{2.0};
  Channel f;
  f.name = "double_rpm";
  f.formula = "rpm * 2";
  ds.channels.push_back(f);
  s.view.tabs.push_back(new_panel_tab("second"));
  PlotWindow time = window_of_channels(ds, {0, 1});
  time.current_rect = RelativeRect{0.0f, 0.0f, 0.5f, 1.0f};
  time.curves[1].y_mode = CurveYModeFixed{-1.0, 5.0};
  time.curves[1].ref_lines = {RefLineMin{}, RefLineCustom{2.5}};
  time.settings.time.area_heights = {0.6f, 0.4f};
  time.settings.time.seg_mode = SegMode::Step;
  s.view.windows.push_back(time);
  PlotWindow xy = window_of_channels(ds, {1}, 2);
  xy.kind = PlotKind::Xy;
  xy.settings.xy.xy_marker = XyMarker::Square;
  s.view.tabs[1].windows.push_back(xy);
  GpsMapState map = new_gps_map_state_auto(ds, 0);
  map.settings.map_color = "throttle";
  // Run after the colour channel is changed, so that the track is built for throttle and not for
  // the channel chosen before.
  refresh_map_track(map, ds);
  map.settings.map_rect = RelativeRect{0.5f, 0.0f, 0.5f, 0.5f};
  s.view.tabs[1].map_state = map;
  s.view.arrangement = WindowArrangement::Floating;
  s.channel_list.pins = {{"rpm", true}, {"speed", true}};
  s.channel_list.glossary = {{"rpm", "engine"}};
  s.channel_list.channel_sort_az = true;
  s.analysis.minimap.last_rect = CornerRect{5, 5, 105, 85};
  s.analysis.analyseur.mode = AnalyseurMode::Rainfall;
  // Set to an empty configuration, so the record is present and has to stay distinct from an
  // absent one.
  s.analysis.fusion = FusionConfig{};
  // Opened through the restore function so that the path is already resolved; a raw path would
  // change on the way through and make the two records differ.
  s.media.video =
      restore_video_window(VideoConfig{.path = (dir / "run.mp4").string(), .offset_s = 2.0});
  ASSERT_TRUE(s.media.video);

  const LayoutConfig first = capture_layout(s);
  apply_layout(s, first);
  const LayoutConfig second = capture_layout(s);
  // The parts are compared before the whole, so that a failure tells which of them differs.
  EXPECT_EQ(second.tabs, first.tabs);
  EXPECT_EQ(second.channel_cals, first.channel_cals);
  EXPECT_EQ(second.virtual_channels, first.virtual_channels);
  EXPECT_EQ(second.video, first.video);
  EXPECT_EQ(second.minimap, first.minimap);
  EXPECT_EQ(second.fusion, first.fusion);
  EXPECT_EQ(second, first);
  // Two captures that both lost something would still be equal, so the contents are checked as
  // well: both tabs, the open map and the one formula.
  ASSERT_EQ(second.tabs.size(), 2u);
  EXPECT_TRUE(second.tabs[1].map_open);
  EXPECT_EQ(second.virtual_channels.size(), 1u);
}

}  // namespace
}  // namespace vexo
