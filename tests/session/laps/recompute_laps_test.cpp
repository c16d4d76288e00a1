// The state that derives from the laps after a recomputation: laps, sectors and top speeds of
// the session (kept laps when the source gave them), laps of the compared files, and every
// selection, marker and comparison entry that holds a lap index.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

#include "app/shell_test_support.h"
#include "session/laps/laps.h"

namespace vexo {
namespace {

using testing::small_session;

// 10 Hz from 0 to 40 s; the speed rises with time, so a lap's top speed is at its end.
Dataset timed_session() {
  Dataset ds = small_session(401, {"gps_speed_kmh"});
  for (std::size_t i = 0; i < ds.time.size(); ++i) {
    ds.time[i] = static_cast<double>(i) / 10.0;  // whole seconds exact, so lap ends hit samples
    ds.channels[0].values[i] = ds.time[i] * 2.0;
  }
  return ds;
}

// Cuts at 10, 20 and 30 s: four laps of the timed session.
AppState recompute_four_laps_state() {
  AppState s;
  s.loaded.session = timed_session();
  s.analysis.lap_config.manual = {10.0, 20.0, 30.0};
  return s;
}

// A track along the latitude 45 whose longitude swings around 5.0 with a period of 20 s, east
// of it during 0–10 s, 20–30 s…, so that it crosses the meridian 5.0 every 10 s; on channels
// named as given.
Dataset swinging_track(std::size_t n, const std::string& lat, const std::string& lng) {
  Dataset ds = small_session(n, {lat, lng});
  for (std::size_t i = 0; i < n; ++i) {
    const double t = ds.time[i];
    ds.channels[0].values[i] = 45.0 + 1e-6 * t;
    ds.channels[1].values[i] = 5.0 + 1e-3 * std::sin(2.0 * std::numbers::pi * t / 20.0);
  }
  return ds;
}

const GateConfig kMeridianGate{{44.9, 5.0}, {45.1, 5.0}};

std::vector<double> durations(const std::vector<Lap>& laps) {
  std::vector<double> out;
  for (const Lap& lap : laps) out.push_back(lap.end - lap.start);
  return out;
}

TEST(RecomputeLaps, WithoutSessionNothingDerivedRemains) {
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given);
    AppState s;
    const std::vector<Lap> source{Lap{1, 0, 10, false}, Lap{2, 10, 20, false}};
    s.loaded.session_laps = source;
    s.loaded.session_laps_given = given;
    s.loaded.sector_times = {{10}, {10}};
    s.loaded.lap_speeds = {1, 2};
    s.loaded.selected_laps = {1, 0, 3};
    s.compare.compared_entries = {ComparedEntry{CompareMain{}, 1}, ComparedEntry{}};
    recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
    EXPECT_TRUE(s.loaded.sector_times.empty());
    EXPECT_TRUE(s.loaded.lap_speeds.empty());
    EXPECT_FALSE(s.loaded.lap_view);
    if (given) {
      // Laps the source gave are not recomputed, and the indices into them stay.
      EXPECT_EQ(s.loaded.session_laps, source);
      EXPECT_EQ(s.loaded.selected_laps, (std::vector<std::size_t>{1, 0}));
      EXPECT_EQ(s.compare.compared_entries.size(), 2u);
    } else {
      EXPECT_TRUE(s.loaded.session_laps.empty());
      EXPECT_TRUE(s.loaded.selected_laps.empty());
      ASSERT_EQ(s.compare.compared_entries.size(), 1u);  // the whole-session entry stays
      EXPECT_FALSE(s.compare.compared_entries[0].lap);
    }
  }
}

TEST(RecomputeLaps, LapsOfTheSettingsWithOneSectorEachAndTheirTopSpeeds) {
  AppState s = recompute_four_laps_state();
  s.loaded.laps_edited = true;
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  ASSERT_EQ(s.loaded.session_laps.size(), 4u);
  EXPECT_EQ(s.loaded.session_laps[1], (Lap{2, 10.0, 20.0, false}));
  EXPECT_EQ(s.loaded.sector_times,
            (std::vector<std::vector<double>>{{10.0}, {10.0}, {10.0}, {10.0}}));
  ASSERT_EQ(s.loaded.lap_speeds.size(), 4u);
  EXPECT_DOUBLE_EQ(s.loaded.lap_speeds[0], 20.0);  // the sample at the lap end counts
  EXPECT_DOUBLE_EQ(s.loaded.lap_speeds[3], 80.0);
  EXPECT_FALSE(s.loaded.laps_edited);

  // Laps the source gave stay as given, while their sectors and speeds follow them.
  const std::vector<Lap> given{Lap{1, 0.0, 15.0, false}, Lap{2, 15.0, 25.0, false}};
  s.loaded.session_laps = given;
  s.loaded.session_laps_given = true;
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  EXPECT_EQ(s.loaded.session_laps, given);
  EXPECT_EQ(s.loaded.sector_times, (std::vector<std::vector<double>>{{15.0}, {10.0}}));
  ASSERT_EQ(s.loaded.lap_speeds.size(), 2u);
  EXPECT_DOUBLE_EQ(s.loaded.lap_speeds[0], 30.0);
  EXPECT_DOUBLE_EQ(s.loaded.lap_speeds[1], 50.0);

  // No cut at all: no lap, so no sector and no speed either.
  s.loaded.session_laps_given = false;
  s.analysis.lap_config.manual.clear();
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  EXPECT_TRUE(s.loaded.session_laps.empty());
  EXPECT_TRUE(s.loaded.sector_times.empty());
  EXPECT_TRUE(s.loaded.lap_speeds.empty());
}

TEST(RecomputeLaps, SelectionsAndMarksKeepOnlyLapsThatExist) {
  struct Case {
    const char* name;
    std::vector<std::size_t> selected, selected_after;
    std::vector<std::uint8_t> marks, marks_after;
  };
  const Case cases[] = {
      {"indices beyond four laps go", {0, 5, 2}, {0, 2}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
      {"new laps get no marker", {3, 1}, {3, 1}, {7, 8}, {7, 8, 255, 255}},
      {"nothing chosen", {}, {}, {}, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = recompute_four_laps_state();
    s.compare.compare_mode = true;  // no joined view to build
    s.loaded.selected_laps = c.selected;
    s.loaded.lap_marks = c.marks;
    recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
    EXPECT_EQ(s.loaded.selected_laps, c.selected_after);
    EXPECT_EQ(s.loaded.lap_marks, c.marks_after);
  }
}

TEST(RecomputeLaps, ComparisonEntriesOfVanishedLapsGoAndTheReferenceFollows) {
  const auto entry = [](std::optional<std::size_t> file, std::optional<std::size_t> lap) {
    return ComparedEntry{compare_source_of(file), lap, 0.0, {}};
  };
  struct Case {
    const char* name;
    std::vector<ComparedEntry> entries;
    std::optional<std::size_t> reference;
    std::vector<ComparedEntry> kept;
    std::optional<std::size_t> reference_after;
  };
  // The session gets four laps, compared file 0 (a copy of the session) four as well.
  const Case cases[] = {
      {"a lap of the session beyond its laps",
       {entry({}, 7), entry({}, 3), entry({}, {})},
       1,
       {entry({}, 3), entry({}, {})},
       0},
      {"laps of a file beyond its laps or of a file that is gone; whole files stay; the "
       "reference goes with its entry",
       {entry(0, 3), entry(0, 4), entry(2, 0), entry(2, {}), entry(0, {})},
       2,
       {entry(0, 3), entry(2, {}), entry(0, {})},
       std::nullopt},
      {"the reference follows its entry down past the removed ones",
       {entry({}, 0), entry({}, 9), entry({}, 1), entry({}, 2)},
       3,
       {entry({}, 0), entry({}, 1), entry({}, 2)},
       2},
      {"no reference", {entry({}, 0)}, std::nullopt, {entry({}, 0)}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = recompute_four_laps_state();
    s.compare.compared_files.push_back(
        ComparedFile{.dataset = timed_session(), .display_name = "copy"});
    s.compare.compared_entries = c.entries;
    s.compare.offset_drag_entry = c.reference;
    recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
    ASSERT_EQ(s.compare.compared_entries.size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(s.compare.compared_entries[i].source, c.kept[i].source) << i;
      EXPECT_EQ(s.compare.compared_entries[i].lap, c.kept[i].lap) << i;
    }
    EXPECT_EQ(s.compare.offset_drag_entry, c.reference_after);
  }
}

// The position pair chosen by hand on the map serves the gate, the split lines and the
// compared files alike; a compared file whose source gave its laps keeps them.
TEST(RecomputeLaps, OnePositionPairAndTheMainSettingsServeEveryFile) {
  AppState s;
  s.loaded.session = swinging_track(395, "box_lat", "box_lng");  // 0 to 39.4 s
  s.view.map_state.emplace();
  s.view.map_state->settings.map_lat = "box_lat";
  s.view.map_state->settings.map_lng = "box_lng";
  s.analysis.lap_config.gate = kMeridianGate;
  // A split line across the eastern end of the swing.
  s.loaded.sector_lines = {Seg{{44.9, 5.0008}, {45.1, 5.0008}}};
  s.compare.compared_files = {
      ComparedFile{.dataset = swinging_track(295, "box_lat", "box_lng"),
                   .display_name = "recomputed"},
      ComparedFile{.dataset = swinging_track(295, "box_lat", "box_lng"),
                   .display_name = "from source",
                   .laps = {Lap{1, 1.0, 2.0, false}},
                   .keep_laps = true},
  };
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);

  ASSERT_EQ(s.loaded.session_laps.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(s.loaded.session_laps[i].start, 10.0 * static_cast<double>(i), 0.05) << i;
  }
  ASSERT_EQ(s.loaded.sector_times.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Laps 1 and 3 swing east and cross the split line twice (the first crossing counts),
    // laps 2 and 4 never reach it.
    const auto& sectors = s.loaded.sector_times[i];
    EXPECT_EQ(sectors.size(), i % 2 == 0 ? 2u : 1u) << i;
    EXPECT_NEAR(std::accumulate(sectors.begin(), sectors.end(), 0.0),
                durations(s.loaded.session_laps)[i], 1e-9);
  }
  EXPECT_EQ(s.compare.compared_files[0].laps.size(), 3u);  // 0 to 29.4 s, cut at 10 and 20
  EXPECT_EQ(s.compare.compared_files[1].laps, (std::vector<Lap>{Lap{1, 1.0, 2.0, false}}));

  // Without the map's choice the session's best pair is looked for, and these names are none.
  s.view.map_state.reset();
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  EXPECT_TRUE(s.loaded.session_laps.empty());
  EXPECT_TRUE(s.compare.compared_files[0].laps.empty());
}

TEST(RecomputeLaps, PositionPairFromTheMapTheSessionOrTheDefault) {
  using Names = std::pair<std::string, std::string>;
  AppState s;
  EXPECT_EQ(lap_position_channel_names(s.loaded, s.view), (Names{"gps_lat", "gps_lng"}));
  s.loaded.session = swinging_track(10, "box:gps_lat", "box:gps_lng");
  s.view.map_state.emplace();  // a map whose channels were not chosen by hand
  EXPECT_EQ(lap_position_channel_names(s.loaded, s.view), (Names{"box:gps_lat", "box:gps_lng"}));
  s.view.map_state->settings.map_lat = "vbox:lat";
  s.view.map_state->settings.map_lng = "vbox:long";
  // A pair the session lacks is no pair for its laps: its best pair serves.
  EXPECT_EQ(lap_position_channel_names(s.loaded, s.view), (Names{"box:gps_lat", "box:gps_lng"}));
  s.loaded.session->channels.push_back(Channel{.name = "vbox:lat"});
  EXPECT_EQ(lap_position_channel_names(s.loaded, s.view), (Names{"box:gps_lat", "box:gps_lng"}));
  s.loaded.session->channels.push_back(Channel{.name = "vbox:long"});
  EXPECT_EQ(lap_position_channel_names(s.loaded, s.view), (Names{"vbox:lat", "vbox:long"}));
}

// Channels picked by hand on another file do not cut this one: the session lacking them is
// cut on its best pair, and so is a compared file lacking the pair the session's laps use.
TEST(RecomputeLaps, AHandChoiceTheFilesLackFallsBackToEachFilesBestPair) {
  AppState s;
  s.loaded.session = swinging_track(395, "gps_lat", "gps_lng");
  s.view.map_state.emplace();
  s.view.map_state->settings.map_lat = "GPS Latitude";
  s.view.map_state->settings.map_lng = "GPS Longitude";
  s.view.map_state->settings.map_gps_manual = true;
  s.analysis.lap_config.gate = kMeridianGate;
  s.compare.compared_files = {
      ComparedFile{.dataset = swinging_track(295, "vbox:gps_lat", "vbox:gps_lng"),
                   .display_name = "merged"},
      ComparedFile{.dataset = swinging_track(295, "GPS Latitude", "GPS Longitude"),
                   .display_name = "chosen channels only"},
  };
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  EXPECT_EQ(s.loaded.session_laps.size(), 4u);
  EXPECT_EQ(s.loaded.sector_times.size(), 4u);
  EXPECT_EQ(s.compare.compared_files[0].laps.size(), 3u);
  // The session's own pair is what the laps use, not the choice it lacks.
  EXPECT_TRUE(s.compare.compared_files[1].laps.empty());
  EXPECT_EQ(s.view.map_state->settings.map_lat, "GPS Latitude");  // the choice stays stored
}

// The laps follow the pair the live map draws from when it moves (a channel picked, the
// automatic choice set back), and only then.
TEST(RecomputeLaps, FollowTheMapsPositionPairWhenItMoves) {
  AppState s;
  // "still_lat"/"still_lng" never cross the gate.
  Dataset ds = swinging_track(395, "gps_lat", "gps_lng");
  Dataset still = small_session(395, {"still_lat", "still_lng"});
  for (Channel& ch : still.channels) ch.values = to_samples(std::vector<double>(395, 45.0));
  for (Channel& ch : still.channels) ds.channels.push_back(std::move(ch));
  s.loaded.session = std::move(ds);
  s.analysis.lap_config.gate = kMeridianGate;
  s.view.map_state = new_gps_map_state_auto(*s.loaded.session, 0);
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  ASSERT_EQ(s.loaded.session_laps.size(), 4u);
  EXPECT_FALSE(recompute_laps_on_new_positions(s.loaded, s.compare, s.view, s.analysis.lap_config));

  GpsMapState& map = *s.view.map_state;
  map.settings.map_lat = "still_lat";
  map.settings.map_lng = "still_lng";
  map.settings.map_gps_manual = true;
  EXPECT_TRUE(recompute_laps_on_new_positions(s.loaded, s.compare, s.view, s.analysis.lap_config));
  EXPECT_TRUE(s.loaded.session_laps.empty());

  map.settings.map_gps_manual = false;
  map.settings.map_lat = "gps_lat";
  map.settings.map_lng = "gps_lng";
  EXPECT_TRUE(recompute_laps_on_new_positions(s.loaded, s.compare, s.view, s.analysis.lap_config));
  EXPECT_EQ(s.loaded.session_laps.size(), 4u);
  EXPECT_FALSE(recompute_laps_on_new_positions(s.loaded, s.compare, s.view, s.analysis.lap_config));
}

TEST(RecomputeLaps, EndsWithTheJoinedViewOfTheChosenLaps) {
  AppState s = recompute_four_laps_state();
  s.loaded.selected_laps = {2, 7};
  s.loaded.cursor_time = 35.0;
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  testing::apply_channel_step(s);
  ASSERT_TRUE(s.loaded.lap_view);
  EXPECT_EQ(s.loaded.joined_segments, (std::vector<JoinSegment>{{20.0, 30.0, 0.0}}));
  EXPECT_DOUBLE_EQ(s.loaded.joined_total_s, 10.0);
  EXPECT_EQ(s.loaded.cursor_time, 10.0);
}

}  // namespace
}  // namespace vexo
