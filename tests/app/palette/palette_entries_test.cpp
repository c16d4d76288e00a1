// The command palette's entries for a session in memory (order, labels in both languages,
// lap and channel texts, files) and the effect of running each action, plus one whole frame
// that opens the palette, types and runs an entry.
#include "app/palette/palette_entries.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/commands/command_run.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "data/v3d_writer.h"
#include "session/channel_panel/channel_changes.h"
#include "session/shell/channel_change_targets.h"
#include "session/shell/command_state.h"
#include "settings/prefs.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

namespace cr = command_request;

// Entries are built in the order fixed, zoom, laps, files, channels, so this count is also the
// index of the first zoom entry, and the later offsets add to it. When a fixed entry is added,
// raise it together with the order below: a surplus command would not compile, but a lacking one
// would silently leave a zero-valued element at the end.
constexpr std::size_t kPeFixedCount = 23;
// The fixed entries' commands, in the palette's order.
constexpr CommandId kPeFixedOrder[kPeFixedCount] = {
    CommandId::OpenFile,          CommandId::BrowseFolder,
    CommandId::DownloadF1,        CommandId::ImportVideo,
    CommandId::CloseSession,      CommandId::MergeFiles,
    CommandId::SaveV3d,           CommandId::GpsMap,
    CommandId::TimeGraph,         CommandId::XyGraph,
    CommandId::Circuits,          CommandId::LapSplit,
    CommandId::DistanceChannel,   CommandId::GpsAccelerations,
    CommandId::SoundEngineSpeed,  CommandId::EngineSpeedEstimator,
    CommandId::DeltaTimeTrace,    CommandId::DeltaTimeByGps,
    CommandId::VehicleProfile,    CommandId::VehicleLoadChannels,
    CommandId::ToggleCompareMode, CommandId::ThemeNight,
    CommandId::ThemePaper,
};
// The zoom entries sit at indices 23 to 25, so the first lap entry, or the first file entry when
// there are no laps, is at 23 + 3 = 26.
constexpr std::size_t kPeZoomCount = 3;

// A car going round a circle of 100 m radius once every 30 s at 10 Hz, cut into laps of the
// given durations; channels "gps_lat", "gps_lng" and "speed" (km/h), the source
// "/logs/run 1.csv".
AppState pe_circuit_state(const std::vector<double>& durations) {
  // One turn is 2π · 100 m, about 628 m, in 30 s: a steady 20.9 m/s, or about 75.4 km/h in the
  // "speed" channel.
  constexpr double kRadius = 100.0, kPeriod = 30.0;
  // A degree of longitude shrinks with the cosine of the latitude. At 45° it spans about 78 700 m
  // against 111 320 m for a degree of latitude; without this factor the circle would come out as
  // an ellipse.
  const double cos_lat = std::cos(45.0 * std::numbers::pi / 180.0);
  double total = 0.0;
  AppState state;
  for (std::size_t k = 0; k < durations.size(); ++k) {
    // Laps are numbered from 1 and touch end to start: {30, 28} gives 0 to 30 s and 30 to 58 s.
    state.loaded.session_laps.push_back(Lap{k + 1, total, total + durations[k], false});
    total += durations[k];
  }
  Dataset ds;
  ds.source = "/logs/run 1.csv";
  ds.channels = {Channel{.name = "gps_lat"}, Channel{.name = "gps_lng"}, Channel{.name = "speed"}};
  // Rounding keeps a sum such as 57.999… from losing a sample. The loop runs up to and including
  // this count so that the last lap's end has its own sample: 58 s gives 581 samples, from 0.0 to
  // 58.0.
  const auto samples = static_cast<std::size_t>(std::llround(total * 10.0));
  for (std::size_t i = 0; i <= samples; ++i) {
    // Time is computed from the index rather than summed step by step, so rounding errors do not
    // pile up over a long run.
    const double t = static_cast<double>(i) * 0.1;
    const double theta = 2.0 * std::numbers::pi * t / kPeriod;
    ds.time.push_back(t);
    ds.channels[0].values.push_back(45.0 + kRadius * std::sin(theta) / 111320.0);
    ds.channels[1].values.push_back(5.0 + kRadius * std::cos(theta) / (111320.0 * cos_lat));
    ds.channels[2].values.push_back(2.0 * std::numbers::pi * kRadius / kPeriod * 3.6);
  }
  state.loaded.session = std::move(ds);
  // Scripted dialogs stand in for the system's own, which would wait for a user. The cast in
  // pe_dialogs relies on this exact type being installed here.
  state.ui->file_dialogs = std::make_unique<fw::testing::ScriptedFileDialogs>();
  return state;
}

// The cast is unchecked: call it only on a state whose file_dialogs was set to
// ScriptedFileDialogs, as pe_circuit_state does, and not on a plain AppState.
fw::testing::ScriptedFileDialogs& pe_dialogs(AppState& s) {
  return static_cast<fw::testing::ScriptedFileDialogs&>(*s.ui->file_dialogs);
}

// Categories are matched by their displayed text, which follows the language: laps are "Laps" in
// English and "Tours" in French. A name in the wrong language gives an empty list, not an error.
// Labels keep the order of the entries.
std::vector<std::string> pe_labels_of(const PaletteEntries& e, const std::string& category) {
  std::vector<std::string> out;
  for (const fw::PaletteCommand& c : e.commands) {
    if (c.category == category) out.push_back(c.label);
  }
  return out;
}

// Gives false rather than failing when no session is open, since the test on the optional comes
// before it is dereferenced.
bool pe_has_channel(const AppState& s, const std::string& name) {
  return s.loaded.session && find_channel_exact(*s.loaded.session, name).has_value();
}

// With no session there is neither a session file entry nor a channel entry, so the list ends with
// the compared file: 23 fixed + 3 zoom + 2 laps + 1 file = 29.
TEST(PaletteEntries, WithoutASessionListsCommandsLapsAndComparedFilesOnly) {
  ScopedLang lang(Lang::En);
  AppState s;
  // Two laps are the shortest list with both an out lap and an in lap, and it leaves no numbered
  // lap between them.
  s.loaded.session_laps = {Lap{1, 0.0, 10.0}, Lap{2, 10.0, 20.0}};
  s.compare.compared_files.push_back(ComparedFile{.display_name = "other.csv"});
  const PaletteEntries e = build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s));
  ASSERT_EQ(e.commands.size(), kPeFixedCount + kPeZoomCount + 2 + 1);
  // Commands and actions are parallel lists: the entry at index i runs the action at index i. The
  // checks stop here on a mismatch because the loops below index both.
  ASSERT_EQ(e.actions.size(), e.commands.size());
  for (std::size_t i = 0; i < e.commands.size(); ++i) {
    // The id is the entry's own index written as text, so an id leads straight to its action.
    EXPECT_EQ(e.commands[i].id, std::to_string(i));
  }
  // The fixed commands hold the fixed actions in their declared order, the themes last.
  for (std::size_t i = 0; i < kPeFixedCount; ++i) {
    EXPECT_EQ(e.commands[i].category, "Actions");
    EXPECT_FALSE(e.commands[i].prefix);
    EXPECT_FALSE(e.commands[i].hidden_when_empty);
    EXPECT_EQ(e.commands[i].shortcut, "");
    EXPECT_EQ(e.actions[i], CommandRequest{kPeFixedOrder[i]}) << i;
  }
  // These spot checks use literal positions from kPeFixedOrder: 0 opens a file, 7 is the GPS map,
  // 20 the compare mode, 21 and 22 the themes. Inserting a fixed entry shifts them.
  EXPECT_EQ(e.commands[0].label, "Open a file…");
  EXPECT_EQ(e.commands[7].label, "GPS map");
  EXPECT_EQ(std::string(e.commands[20].icon), "git-compare-arrows");
  EXPECT_EQ(e.actions[21], CommandRequest{CommandId::ThemeNight});
  EXPECT_EQ(e.actions[22], CommandRequest{CommandId::ThemePaper});
  EXPECT_EQ(e.commands[22].label, "Veltrane Paper theme");
  const std::string zoom_ids[] = {"vexo.zoom.in", "vexo.zoom.out", "vexo.zoom.reset"};
  for (std::size_t k = 0; k < kPeZoomCount; ++k) {
    EXPECT_EQ(e.commands[kPeFixedCount + k].category, "Actions");
    const CommandRequest& zoom = e.actions[kPeFixedCount + k];
    // An action is a variant of a plain command or a request with data. The check has to stop the
    // test here, because std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<CommandId>(zoom));
    EXPECT_EQ(command(std::get<CommandId>(zoom)).id, zoom_ids[k]);
  }
  EXPECT_EQ(pe_labels_of(e, "Laps"), (std::vector<std::string>{"OUT", "IN"}));
  EXPECT_EQ(pe_labels_of(e, "Files"), std::vector<std::string>{"other.csv"});
  EXPECT_EQ(e.commands.back().shortcut, "comparison");
  // The number is the file's index in compared_files. A CompareFile without a number stands for
  // the session's own file instead.
  EXPECT_EQ(e.actions.back(), CommandRequest{cr::CompareFile{0}});
  EXPECT_TRUE(pe_labels_of(e, "Channels").empty());
}

TEST(PaletteEntries, FixedCommandsReadInFrench) {
  // The language is set before the entries are built because the labels are plain strings filled
  // in at that moment; a later change of language does not reach them.
  ScopedLang lang(Lang::Fr);
  const AppState s;
  const PaletteEntries e = build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s));
  EXPECT_EQ(e.commands[0].label, "Ouvrir un fichier…");
  EXPECT_EQ(e.commands[13].label, "Accélérations GPS (repère véhicule)");
  EXPECT_EQ(e.commands[21].label, "Thème Veltrane Nuit");
  EXPECT_EQ(e.commands[kPeFixedCount].label, "Agrandir l'interface");
  EXPECT_EQ(e.commands[kPeFixedCount].category, "Actions");
}

// Each fixed entry is enabled exactly when its menu row is; zoom, lap and file entries always.
TEST(PaletteEntries, EntriesAreEnabledAsTheirMenuRows) {
  // Without a session, only 0 to 3 (open, browse, download, import), 10 (circuits), 14 (sound
  // engine speed) and the two themes are enabled. A session leaves 15 to 17 dimmed; compare mode
  // then enables the two delta time entries, 16 and 17, while 15, the estimator, stays dimmed.
  const struct {
    const char* what;
    bool session, compare;
    // One character per fixed entry in list order, '1' enabled.
    std::string_view enabled;
  } cases[] = {
      {"no session", false, false, "11110000001000100000011"},
      {"session", true, false, "11111111111111100011111"},
      {"session in compare mode", true, true, "11111111111111101111111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppState s = pe_circuit_state({30, 28});
    // Only the session is dropped. The laps stay, so lap entries are still listed and checked in
    // the case without a session.
    if (!c.session) s.loaded.session.reset();
    s.compare.compare_mode = c.compare;
    s.compare.compared_files.push_back(ComparedFile{.display_name = "other.csv"});
    const PaletteEntries e = build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s));
    ASSERT_EQ(c.enabled.size(), kPeFixedCount);
    // The flags are gathered into the same form as the table, so a failure prints both strings and
    // the differing position tells which entry is wrong.
    std::string enabled;
    for (std::size_t i = 0; i < kPeFixedCount; ++i) enabled += e.commands[i].enabled ? '1' : '0';
    EXPECT_EQ(enabled, c.enabled);
    // Past the fixed entries come zooms, laps and files, and with a session its channels too; none
    // of them may be dimmed.
    for (std::size_t i = kPeFixedCount; i < e.commands.size(); ++i) {
      EXPECT_TRUE(e.commands[i].enabled) << e.commands[i].label;
    }
  }
}

// The first lap reads OUT, the last IN, and those between are numbered one below their stored
// number: the lap stored as 2 is shown as "Lap 1".
TEST(PaletteEntries, LapEntriesNameTheOutAndInLapsAndNumberTheOthers) {
  ScopedLang lang(Lang::En);
  AppState s;
  s.loaded.session_laps = {Lap{1, 0.0, 10.0}, Lap{2, 10.0, 20.0}, Lap{3, 20.0, 30.0},
                           Lap{4, 30.0, 40.0}};
  PaletteEntries e = build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s));
  EXPECT_EQ(pe_labels_of(e, "Laps"), (std::vector<std::string>{"OUT", "Lap 1", "Lap 2", "IN"}));
  const std::size_t first = kPeFixedCount + kPeZoomCount;
  // Named after the stored number: this is the second lap, labelled "Lap 1", and its action goes
  // to its start at 10 s.
  const fw::PaletteCommand& lap2 = e.commands[first + 1];
  EXPECT_EQ(std::string(lap2.icon), "flag");
  // Typing this character in the search field narrows the list to laps, as the frame test below
  // does with "#tour 2"; files have '@' instead.
  EXPECT_EQ(lap2.prefix, U'#');
  EXPECT_TRUE(lap2.hidden_when_empty);
  EXPECT_EQ(e.actions[first + 1], CommandRequest{cr::GoToTime{10.0}});

  // With the fourth field set, the first lap is no longer shown as OUT. It takes a number by the
  // same rule, 1 - 1 = 0, while the last lap still reads IN.
  s.loaded.session_laps = {Lap{1, 0.0, 10.0, true}, Lap{2, 10.0, 20.0}};
  EXPECT_EQ(
      pe_labels_of(build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s)), "Laps"),
      (std::vector<std::string>{"Lap 0", "IN"}));
  // The category changes with the language as well as the label, so the laps must now be looked up
  // under "Tours".
  lang.set(Lang::Fr);
  EXPECT_EQ(
      pe_labels_of(build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s)), "Tours"),
      (std::vector<std::string>{"Tour 0", "IN"}));
}

TEST(PaletteEntries, LapStartShowsOneDecimalInTheLanguagesNumberForm) {
  ScopedLang lang(Lang::Fr);
  AppState s;
  // 12.34 s must be cut to one decimal, and the decimal mark is a comma in French and a point in
  // English.
  s.loaded.session_laps = {Lap{1, 12.34, 20.0}};
  const std::size_t lap = kPeFixedCount + kPeZoomCount;
  EXPECT_EQ(
      build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s)).commands[lap].shortcut,
      "t = 12,3 s");
  lang.set(Lang::En);
  EXPECT_EQ(
      build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s)).commands[lap].shortcut,
      "t = 12.3 s");
}

// The rate and the unit are joined by two spaces, and trailing blanks are dropped from the result.
TEST(PaletteEntries, ChannelDetailJoinsRateAndUnit) {
  ScopedLang lang(Lang::Fr);
  struct Case {
    double rate;
    const char* unit;
    const char* expected;
  };
  // A rate of 0.5 keeps two decimals, while 1 and above are rounded to whole numbers, so 999.6
  // reads 1000. A zero, negative or NaN rate is left out, yet the two separating spaces stay in
  // front of a unit: 0 with "bar" gives "  bar". The unit "m " loses its trailing space.
  const Case cases[] = {
      {0.5, "V", "0,50 Hz  V"}, {100.0, "", "100 Hz"}, {0.0, "", ""},
      {-3.0, "", ""},           {0.0, "bar", "  bar"}, {1.0, "km/h", "1 Hz  km/h"},
      {999.6, "", "1000 Hz"},   {NAN, "", ""},         {50.0, "m ", "50 Hz  m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(palette_channel_detail(c.rate, c.unit), c.expected) << c.rate << " " << c.unit;
  }
}

TEST(PaletteEntries, ChannelEntriesCarryIconRateUnitAndIndex) {
  ScopedLang lang(Lang::En);
  AppState s;
  Dataset ds;
  ds.source = "/logs/run 1.csv";
  // This is the shared time base, used by a channel that has no times of its own, here "fast".
  for (int i = 0; i < 200; ++i) ds.time.push_back(i * 0.01);  // 100 Hz
  Channel slow{.name = "slow"};
  // A channel's own times win over the session's: five samples 2 s apart give 0.50 Hz, not 100 Hz.
  slow.time = Samples{0.0, 2.0, 4.0, 6.0, 8.0};
  slow.values = {1, 2, 3, 4, 5};
  slow.cal = ChannelCal{.unit = "bar"};
  // One value for each of the session's 200 times, so the channel matches the shared time base.
  Channel fast{.name = "fast", .values = Samples(200, 1.0)};
  fast.is_virtual = true;
  Channel single{.name = "single", .values = {1.0}};
  // A single sample has no interval to derive a rate from, and the channel has no unit either, so
  // its detail text is empty.
  single.time = Samples{0.0};
  single.formula = "fast * 2";
  ds.channels = {slow, fast, single};
  s.loaded.session = std::move(ds);

  const PaletteEntries e = build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s));
  // There are no laps here, so the session file at index 26 is the only entry between the zooms
  // and the channels, which start at 27.
  const std::size_t first = kPeFixedCount + kPeZoomCount + 1;  // after the session file
  ASSERT_EQ(e.commands.size(), first + 3);
  // One icon for each kind, in channel order: a plain channel, a virtual one and one with a
  // formula.
  const char* icons[] = {"chart-line", "sigma", "square-function"};
  const char* details[] = {"0.50 Hz  bar", "100 Hz", ""};
  for (std::size_t i = 0; i < 3; ++i) {
    const fw::PaletteCommand& c = e.commands[first + i];
    EXPECT_EQ(c.category, "Channels");
    EXPECT_EQ(c.label, s.loaded.session->channels[i].name);
    EXPECT_EQ(std::string(c.icon), icons[i]);
    EXPECT_EQ(c.shortcut, details[i]);
    EXPECT_FALSE(c.prefix);
    EXPECT_TRUE(c.hidden_when_empty);
    // The action carries the channel's index in the session, not its name, so it is valid only for
    // the channel list the entries were built from.
    EXPECT_EQ(e.actions[first + i], CommandRequest{cr::OpenChannel{i}});
  }
}

TEST(PaletteEntries, SessionFileEntryShowsTheFileNameOrTheWholePath) {
  ScopedLang lang(Lang::Fr);
  struct Case {
    std::string source;
    std::string label;
  };
  // A path is shortened to its file name, and a source without a folder stays as it is. The third
  // holds the byte 0xff, which is not valid UTF-8, and is then shown whole. The dot right after
  // \xff ends the escape; a hexadecimal digit there would be read as part of it.
  const Case cases[] = {
      {"/logs/run 1.csv", "run 1.csv"},
      {"memory", "memory"},
      {"/logs/bad\xff.csv", "/logs/bad\xff.csv"},
  };
  for (const Case& c : cases) {
    AppState s;
    s.loaded.session = Dataset{.source = c.source};
    s.compare.compared_files.push_back(ComparedFile{.display_name = "B"});
    const PaletteEntries e = build_palette_entries(s.loaded, s.compare, s.kinds, command_state(s));
    // The session's file comes first and the compared files follow; the shortcut text tells the
    // two kinds apart.
    EXPECT_EQ(pe_labels_of(e, "Fichiers"), (std::vector<std::string>{c.label, "B"}));
    const std::size_t file = kPeFixedCount + kPeZoomCount;
    EXPECT_EQ(e.commands[file].shortcut, "courant");
    EXPECT_EQ(std::string(e.commands[file].icon), "file-text");
    EXPECT_EQ(e.commands[file].prefix, U'@');
    // No index means the session's own file; CompareFile{0} would be "B", the first compared file.
    EXPECT_EQ(e.actions[file], CommandRequest{cr::CompareFile{}});
    EXPECT_EQ(e.commands[file + 1].shortcut, "comparaison");
  }
}

// Both callers pass the same id "mine". The push overwrites it with the index, so ids stay unique
// and in step with the actions whatever the caller gives.
TEST(PaletteEntries, PushReplacesTheCallersIdWithTheIndex) {
  PaletteEntries e;
  push_palette_command(e, fw::new_palette_command("mine", "x", "A"), CommandId::OpenFile);
  push_palette_command(e, fw::new_palette_command("mine", "x", "B"), CommandId::SaveV3d);
  EXPECT_EQ(e.commands[0].id, "0");
  EXPECT_EQ(e.commands[1].id, "1");
  EXPECT_EQ(e.actions[1], CommandRequest{CommandId::SaveV3d});
}

TEST(PaletteActions, SessionFileEntryTurnsCompareOnAndTicksThenUnticks) {
  AppState s = pe_circuit_state({30, 30, 30});
  s.loaded.selected_laps = {1};
  ASSERT_FALSE(s.compare.compare_mode);
  // The first run does two things: it turns compare mode on and ticks the session's file as a
  // whole, with no lap named.
  run_command(s, cr::CompareFile{});
  EXPECT_TRUE(s.compare.compare_mode);
  EXPECT_FALSE(s.loaded.lap_view);  // the joined laps belong to the raw view only
  ASSERT_EQ(s.compare.compared_entries.size(), 1u);
  EXPECT_EQ(s.compare.compared_entries[0].source, CompareSource{CompareMain{}});
  EXPECT_FALSE(s.compare.compared_entries[0].lap);
  // The second run only unticks the file. Compare mode stays on although nothing is left to
  // compare.
  run_command(s, cr::CompareFile{});
  EXPECT_TRUE(s.compare.compare_mode);
  EXPECT_TRUE(s.compare.compared_entries.empty());
}

TEST(PaletteActions, GpsMapMakesOneMapOnlyWhereThereIsNone) {
  AppState s = pe_circuit_state({30, 30});
  // Starting away from zero shows where the salt comes from: the new map takes the counter's
  // value, 7, and the counter then moves on to 8.
  s.view.map_counter = 7;
  run_command(s, CommandId::GpsMap);
  ASSERT_TRUE(s.view.map_state);
  EXPECT_EQ(s.view.map_state->id_salt, 7u);
  EXPECT_EQ(s.view.map_counter, 8u);
  s.view.map_state->open = false;  // a mark the second run must not undo
  run_command(s, CommandId::GpsMap);
  EXPECT_EQ(s.view.map_counter, 8u);
  EXPECT_EQ(s.view.map_state->id_salt, 7u);
  EXPECT_FALSE(s.view.map_state->open);

  // Without a session no map is made, and the counter must not move either.
  AppState empty;
  run_command(empty, CommandId::GpsMap);
  EXPECT_FALSE(empty.view.map_state);
  EXPECT_EQ(empty.view.map_counter, 0u);
}

TEST(PaletteActions, CloseSessionAsksOnlyWithASession) {
  AppState s = pe_circuit_state({30});
  // Opening the dialog has to start from a fresh state, so a flag left over from an earlier use is
  // expected to be cleared.
  s.dialogs.close_session_dialog.reset_layout = true;
  run_command(s, CommandId::CloseSession);
  EXPECT_TRUE(s.dialogs.close_session_dialog.open);
  EXPECT_FALSE(s.dialogs.close_session_dialog.reset_layout);
  AppState empty;
  // Set beforehand to show that the command does more than skip its work: without a session it
  // leaves the dialog closed even if it was marked open.
  empty.dialogs.close_session_dialog.open = true;
  run_command(empty, CommandId::CloseSession);
  EXPECT_FALSE(empty.dialogs.close_session_dialog.open);
}

TEST(PaletteActions, EachActionHasItsEffect) {
  // The theme and zoom commands save the preferences, and some checks read them back with
  // load_prefs, so a temporary home must be in place before the first case runs.
  testing::TempHome home;
  // Each case prepares a new state, runs one action on it and then checks the result. The checks
  // take the state as const so they cannot alter it.
  struct Case {
    const char* name;
    CommandRequest action;
    std::function<void(AppState&)> prepare;
    std::function<void(const AppState&)> check;
  };
  // A real function that does nothing, because calling an empty std::function would throw.
  const auto none = [](AppState&) {};
  // The save case's lambdas hold this path by reference, so it must outlive the table.
  const std::filesystem::path saved = home.path() / "saved.v3d";
  const Case cases[] = {
      {"OpenChannel", cr::OpenChannel{2}, none,
       [](const AppState& s) {
         // Index 2 is "speed", the third channel of pe_circuit_state; the new window takes its
         // title from it.
         ASSERT_EQ(s.view.windows.size(), 1u);
         EXPECT_EQ(s.view.windows[0].title, "speed — #1");
         ASSERT_EQ(s.view.windows[0].curves.size(), 1u);
         EXPECT_EQ(s.view.windows[0].curves[0].channel, 2u);
       }},
      {"GoToTime", cr::GoToTime{30.0}, none,
       [](const AppState& s) { EXPECT_EQ(s.loaded.cursor_time, 30.0); }},
      {"OpenFile", CommandId::OpenFile, [](AppState& s) { pe_dialogs(s).cancel(); },
       [](const AppState& s) {
         // A cancelled dialog still counts as asked, which proves that the command reached it,
         // while the open session is kept.
         const auto& asked =
             static_cast<const fw::testing::ScriptedFileDialogs&>(*s.ui->file_dialogs).asked();
         ASSERT_EQ(asked.size(), 1u);
         EXPECT_EQ(asked[0].kind, fw::testing::DialogKind::Open);
         EXPECT_EQ(s.loaded.session->source, "/logs/run 1.csv");
       }},
      {"BrowseFolder", CommandId::BrowseFolder, none,
       [](const AppState& s) { EXPECT_TRUE(s.dialogs.browse.open); }},
      // A closed local port: the Grands Prix asked for fail quietly into the dialog.
      {"DownloadF1", CommandId::DownloadF1,
       [](AppState& s) { s.prefs.user.openf1_api_base = "http://127.0.0.1:9/v1"; },
       [](const AppState& s) {
         EXPECT_TRUE(s.dialogs.openf1.open);
         EXPECT_TRUE(s.dialogs.openf1.meetings_rx);
       }},
      {"ImportVideo", CommandId::ImportVideo,
       [](AppState& s) { pe_dialogs(s).answer(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4"); },
       [](const AppState& s) {
         ASSERT_TRUE(s.media.video);
         EXPECT_FALSE(s.status.error_text);
         // Beside the open session: offered to the merge.
         EXPECT_TRUE(s.dialogs.merge.open);
         ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
         EXPECT_EQ(s.dialogs.merge.entries[0].file_name, "gpmf-parser_karma.mp4");
       }},
      {"MergeFiles", CommandId::MergeFiles, none,
       [](const AppState& s) { EXPECT_TRUE(s.dialogs.merge.open); }},
      {"SaveV3d", CommandId::SaveV3d, [&](AppState& s) { pe_dialogs(s).answer(saved); },
       [&](const AppState& s) {
         EXPECT_TRUE(std::filesystem::exists(saved));
         EXPECT_FALSE(s.status.error_text);
       }},
      {"TimeGraph", CommandId::TimeGraph, none,
       [](const AppState& s) {
         ASSERT_EQ(s.view.windows.size(), 1u);
         EXPECT_EQ(s.view.windows[0].kind, PlotKind::Time);
       }},
      {"XyGraph", CommandId::XyGraph, none,
       [](const AppState& s) {
         ASSERT_EQ(s.view.windows.size(), 1u);
         EXPECT_EQ(s.view.windows[0].kind, PlotKind::Xy);
       }},
      {"Circuits", CommandId::Circuits, [](AppState& s) { s.loaded.file_meta.track_name = "Spa"; },
       [](const AppState& s) {
         // The circuit's name is filled in from the file's track name when the field is empty; the
         // next case shows that typed text wins over it.
         EXPECT_TRUE(s.dialogs.circuits_window_open);
         EXPECT_EQ(s.dialogs.circuit_name, "Spa");
       }},
      {"Circuits keeps a typed name", CommandId::Circuits,
       [](AppState& s) {
         s.loaded.file_meta.track_name = "Spa";
         s.dialogs.circuit_name = "Mine";
       },
       [](const AppState& s) { EXPECT_EQ(s.dialogs.circuit_name, "Mine"); }},
      {"LapSplit", CommandId::LapSplit, none,
       [](const AppState& s) { EXPECT_TRUE(s.dialogs.laps_split_open); }},
      {"DistanceChannel", CommandId::DistanceChannel, none,
       [](const AppState& s) { EXPECT_TRUE(pe_has_channel(s, "distance")); }},
      {"GpsAccelerations", CommandId::GpsAccelerations, none,
       [](const AppState& s) { EXPECT_TRUE(pe_has_channel(s, "gps_a_lat")); }},
      {"SoundEngineSpeed on", CommandId::SoundEngineSpeed, none,
       [](const AppState& s) { EXPECT_TRUE(s.analysis.analyseur.estimer_regime); }},
      {"SoundEngineSpeed off", CommandId::SoundEngineSpeed,
       [](AppState& s) { s.analysis.analyseur.estimer_regime = true; },
       [](const AppState& s) { EXPECT_FALSE(s.analysis.analyseur.estimer_regime); }},
      {"EngineSpeedEstimator", CommandId::EngineSpeedEstimator, none,
       [](const AppState& s) {
         // This command opens the analyseur and leaves estimer_regime alone, whereas
         // SoundEngineSpeed in the two cases above flips that flag.
         EXPECT_TRUE(s.analysis.analyseur.open);
         EXPECT_FALSE(s.analysis.analyseur.estimer_regime);
       }},
      {"DeltaTimeTrace", CommandId::DeltaTimeTrace, none,
       [](const AppState& s) { EXPECT_TRUE(pe_has_channel(s, "delta_t")); }},
      {"DeltaTimeByGps", CommandId::DeltaTimeByGps, none,
       [](const AppState& s) { EXPECT_TRUE(pe_has_channel(s, "delta_gps")); }},
      {"VehicleProfile", CommandId::VehicleProfile, none,
       [](const AppState& s) { EXPECT_TRUE(s.dialogs.vehicle_open); }},
      {"VehicleLoadChannels", CommandId::VehicleLoadChannels, none,
       [](const AppState& s) { EXPECT_TRUE(pe_has_channel(s, "grip_use")); }},
      {"CompareMode on", CommandId::ToggleCompareMode,
       [](AppState& s) { s.loaded.selected_laps = {1}; },
       [](const AppState& s) {
         EXPECT_TRUE(s.compare.compare_mode);
         EXPECT_FALSE(s.loaded.lap_view);
       }},
      {"CompareMode off", CommandId::ToggleCompareMode,
       [](AppState& s) {
         // Compare mode is set directly, with a lap selected, so that turning it off has a lap to
         // join into the view again.
         s.compare.compare_mode = true;
         s.loaded.selected_laps = {1};
       },
       [](const AppState& s) {
         EXPECT_FALSE(s.compare.compare_mode);
         EXPECT_TRUE(s.loaded.lap_view);  // the chosen lap is joined again
       }},
      {"SetTheme Night", CommandId::ThemeNight, none,
       [](const AppState& s) {
         EXPECT_EQ(s.prefs.user.appearance.theme, fw::Theme::Night);
         // Checked twice: in the running state and as reloaded from the saved preferences, since
         // the command must do both.
         EXPECT_EQ(load_prefs().user.appearance.theme, fw::Theme::Night);
       }},
      {"SetTheme Paper", CommandId::ThemePaper,
       [](AppState& s) { s.prefs.user.appearance.theme = fw::Theme::Night; },
       [](const AppState& s) {
         EXPECT_EQ(s.prefs.user.appearance.theme, fw::Theme::Paper);
         EXPECT_EQ(load_prefs().user.appearance.theme, fw::Theme::Paper);
       }},
      {"Zoom in", CommandId::ZoomIn, none,
       [](const AppState& s) {
         // A step is 0.1 from the default scale of 1.0. The comparison allows for rounding because
         // 1.1 has no exact binary form.
         EXPECT_FLOAT_EQ(s.prefs.user.appearance.scale, 1.1f);
         EXPECT_FLOAT_EQ(load_prefs().user.appearance.scale, 1.1f);
       }},
      {"Zoom out", CommandId::ZoomOut, none,
       [](const AppState& s) { EXPECT_FLOAT_EQ(s.prefs.user.appearance.scale, 0.9f); }},
      {"Zoom reset", CommandId::ZoomReset,
       [](AppState& s) { s.prefs.user.appearance.scale = 1.5f; },
       [](const AppState& s) { EXPECT_FLOAT_EQ(s.prefs.user.appearance.scale, 1.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case keeps effects from leaking into the next. The laps run from 0 to
    // 30, 30 to 58 and 58 to 89 s.
    AppState s = pe_circuit_state({30, 28, 31});
    c.prepare(s);
    // The action is run directly, without looking at whether its entry is enabled: DeltaTimeTrace
    // is dimmed outside compare mode, yet here it still produces its channel.
    run_command(s, c.action);
    // The frame's channel step stores what the commands computed.
    apply_channel_changes(channel_change_targets(s), std::exchange(s.loaded.channel_changes, {}));
    // The check comes after the channel step, because pe_has_channel looks in the session, where
    // computed channels appear only once the pending changes are applied. The exchange also
    // empties the pending list so they are not applied twice.
    c.check(s);
  }
}

// What running an entry can change that the user sees or that a later step carries out:
// windows, dialogs, channels, the cursor, the modes and settings, file dialogs asked and
// the status line.
std::string pe_observable(const AppState& s) {
  // The state must hold scripted dialogs, as for pe_dialogs. Their count is part of the text
  // because an entry may do no more than ask for a file. A new entry whose effect shows in none of
  // these fields would fail the walk below, so add its field here.
  const auto& asked =
      static_cast<const fw::testing::ScriptedFileDialogs&>(*s.ui->file_dialogs).asked();
  const auto& d = s.dialogs;
  return fmt::format(
      "w{} m{} ch{} t{} cmp{} lv{} th{} sc{} fd{} err{} note{} | {}{}{}{}{}{}{}{}{} a{}{} src{}",
      s.view.windows.size(), s.view.map_state.has_value(),
      s.loaded.session ? s.loaded.session->channels.size() : 0, s.loaded.cursor_time,
      s.compare.compare_mode, s.loaded.lap_view.has_value(),
      static_cast<int>(s.prefs.user.appearance.theme), s.prefs.user.appearance.scale, asked.size(),
      s.status.error_text.value_or(""),
      s.status.status_note ? s.status.status_note->text : std::string(), d.about.open,
      d.close_session_dialog.open, d.merge.open, d.browse.open, d.openf1.open,
      d.circuits_window_open, d.laps_split_open, d.vehicle_open, s.compare.compared_entries.size(),
      s.analysis.analyseur.open, s.analysis.analyseur.estimer_regime,
      s.loaded.session ? s.loaded.session->source : "");
}

// Every entry the palette offers as enabled, on a session with laps and a position pair,
// does something: no dimmed-looking dead entry is left clickable.
TEST(PaletteActions, EveryEnabledEntryChangesSomethingObservable) {
  testing::TempHome home;
  // This state serves only to list the entries. Each action runs on a state built from the same
  // durations, so channel indices and lap times in the actions still fit.
  const AppState shown = pe_circuit_state({30, 28, 31});
  const PaletteEntries listed =
      build_palette_entries(shown.loaded, shown.compare, shown.kinds, command_state(shown));
  ASSERT_EQ(listed.commands.size(), listed.actions.size());
  std::size_t ran = 0;
  for (std::size_t i = 0; i < listed.commands.size(); ++i) {
    // In this state the estimator and the two delta time entries are dimmed, as the table of
    // enabled entries above shows, and are skipped.
    if (!listed.commands[i].enabled) continue;
    SCOPED_TRACE(listed.commands[i].label);
    AppState s = pe_circuit_state({30, 28, 31});
    s.prefs.user.openf1_api_base = "http://127.0.0.1:9/v1";  // a closed port: fails quietly
    pe_dialogs(s).answer(home.path() / "walk.v3d");
    // Away from every target an entry sets, so that an entry that acts shows it.
    s.loaded.cursor_time = 5.0;
    // Choosing the theme already in use would change nothing, so each theme entry starts from the
    // other theme.
    if (listed.actions[i] == CommandRequest{CommandId::ThemeNight}) {
      s.prefs.user.appearance.theme = fw::Theme::Paper;
    } else if (listed.actions[i] == CommandRequest{CommandId::ThemePaper}) {
      s.prefs.user.appearance.theme = fw::Theme::Night;
    }
    // Away from 1.0 as well, or resetting the zoom would leave no trace.
    s.prefs.user.appearance.scale = 1.5f;
    // Taken after all the preparation, so any difference comes from the action alone. This walk
    // does not apply pending channel changes, so the channel count shows only what run_command
    // itself stores.
    const std::string before = pe_observable(s);
    run_command(s, listed.actions[i]);
    EXPECT_NE(pe_observable(s), before);
    ++ran;
  }
  // Guards against a walk that passes because it skipped nearly everything. Here 33 entries are
  // listed, 23 fixed, 3 zooms, 3 laps, 1 file and 3 channels; less the 3 dimmed ones, 30 run.
  EXPECT_GT(ran, kPeFixedCount);  // the commands, the zooms, the laps and the channels
}

// The program started on a small saved session, the About window closed.
AppState pe_started_app(const std::filesystem::path& path) {
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a state.
  EXPECT_TRUE(write_v3d_file(path, testing::small_session(400, {"a", "b"}), LapConfig{}, {}));
  AppState s = new_app_state(path.string(), std::make_unique<fw::testing::ScriptedFileDialogs>());
  // The opening is brought to its end here, so that callers find the session loaded before their
  // first frame.
  testing::finish_opening(s);
  s.dialogs.about.open = false;
  return s;
}

// The whole frame: Ctrl+K opens the palette, a typed "#" query narrows it to the laps, and
// Enter runs the lap's entry in the same frame.
TEST(PaletteFrame, TypedLapQueryMovesTheCursorToTheLap) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  AppState s = pe_started_app(home.path() / "palette.v3d");
  ASSERT_TRUE(s.loaded.session);
  fw::testing::HeadlessUi ui;
  // One call is one frame. Keys and text given to the interface beforehand are handled in the next
  // frame, so each input below is followed by a run.
  const auto run = [&] { ui.frame([&] { app_update(s); }); };
  run();
  // Laps set by hand give known labels: OUT, "Tour 1", "Tour 2" and IN. "Tour 2" is therefore the
  // third lap, which starts at 20 s.
  s.loaded.session_laps = {Lap{1, 0.0, 10.0}, Lap{2, 10.0, 20.0}, Lap{3, 20.0, 30.0},
                           Lap{4, 30.0, 39.9}};
  // Placed away from 20 s so that the final check can only be met by the entry having run.
  s.loaded.cursor_time = 0.0;
  ui.press(fw::Key::K, fw::command_modifier());
  run();
  ASSERT_TRUE(s.ui->command_palette.open);
  run();  // the search field takes the focus
  // The "#" keeps laps only, and "tour 2" then picks one by its French label.
  ui.type("#tour 2");
  run();
  // The query keeps the prefix character; it is not stripped from the typed text.
  EXPECT_EQ(s.ui->command_palette.query, "#tour 2");
  ui.press(fw::Key::Enter);
  run();
  EXPECT_FALSE(s.ui->command_palette.open);
  EXPECT_EQ(s.loaded.cursor_time, 20.0);
}

// The engine speed estimator is dimmed in the Channels menu without a video: in the palette
// Enter on it runs nothing and leaves the palette open.
TEST(PaletteFrame, EnterOnADimmedEntryKeepsThePaletteOpen) {
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  AppState s = pe_started_app(home.path() / "palette.v3d");
  fw::testing::HeadlessUi ui;
  const auto run = [&] { ui.frame([&] { app_update(s); }); };
  run();
  ui.press(fw::Key::K, fw::command_modifier());
  run();
  run();  // the search field takes the focus
  // Matches the estimator's French label, so Enter falls on an entry that is listed but dimmed.
  ui.type("estimateur de régime");
  run();
  ui.press(fw::Key::Enter);
  run();
  EXPECT_TRUE(s.ui->command_palette.open);
  EXPECT_FALSE(s.analysis.analyseur.open);
  // An enabled entry still runs.
  ui.press(fw::Key::Escape);
  // Escape leaves the first query behind, and the palette is then opened afresh, again with a
  // second frame for the focus before typing.
  run();
  ui.press(fw::Key::K, fw::command_modifier());
  run();
  run();
  ui.type("mode comparaison");
  run();
  ui.press(fw::Key::Enter);
  run();
  // Running an enabled entry closes the palette, in contrast to the dimmed one above, and the mode
  // shows that the command took effect.
  EXPECT_FALSE(s.ui->command_palette.open);
  EXPECT_TRUE(s.compare.compare_mode);
}

}  // namespace
}  // namespace vexo
