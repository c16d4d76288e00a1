// The comparison model and its per-frame bookkeeping: ticking, the choice of the delta
// reference, the signature that detects a change, and the rebuild of the distance and delta
// channels of every session, inline for small sessions and on a worker for large ones, with
// the curves following their channels by name.
#include "session/comparison/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>
#include <utility>

#include "VexoFramework/palette.h"
#include "app/shell_test_support.h"
#include "plot_model/common/plot_window.h"
#include "plot_model/instruments/instrument_model.h"
#include "session/channel_panel/curve_remap.h"
#include "session/comparison/compared_labels.h"
#include "session/comparison/comparison_rebuild.h"
#include "session/comparison/comparison_signature.h"

namespace vexo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Laps of the given durations around a circle of 100 m radius, at 10 Hz, each at its own
// constant speed; channels "gps_lat", "gps_lng", "speed" (km/h). The laps start at 0.
struct ComparisonCircuit {
  Dataset data;
  std::vector<Lap> laps;
};
ComparisonCircuit circuit(const std::vector<double>& durations,
                          std::string source = "/logs/run.csv", double hz = 10.0) {
  constexpr double kRadius = 100.0;
  const double circumference = 2.0 * std::numbers::pi * kRadius;
  ComparisonCircuit c;
  c.data.source = std::move(source);
  Channel lat{.name = "gps_lat"}, lng{.name = "gps_lng"}, speed{.name = "speed"};
  double lap_start = 0.0;
  for (std::size_t k = 0; k < durations.size(); ++k) {
    const double d = durations[k];
    c.laps.push_back(Lap{k + 1, lap_start, lap_start + d, false});
    const auto samples = static_cast<std::size_t>(std::llround(d * hz));
    const bool last = k + 1 == durations.size();
    for (std::size_t i = 0; i < samples + (last ? 1 : 0); ++i) {
      const double f = static_cast<double>(i) / static_cast<double>(samples);
      const double theta = 2.0 * std::numbers::pi * f;
      c.data.time.push_back(lap_start + f * d);
      lat.values.push_back(45.0 + kRadius * std::sin(theta) / 110540.0);
      lng.values.push_back(5.0 + kRadius * std::cos(theta) /
                                     (111320.0 * std::cos(45.0 * std::numbers::pi / 180.0)));
      speed.values.push_back(circumference / d * 3.6);
    }
    lap_start += d;
  }
  c.data.channels = {lat, lng, speed};
  return c;
}

AppState session_state(const std::vector<double>& durations) {
  AppState s;
  ComparisonCircuit c = circuit(durations);
  s.loaded.session = std::move(c.data);
  s.loaded.session_laps = std::move(c.laps);
  s.compare.compare_mode = true;
  return s;
}

void add_file(AppState& s, const std::vector<double>& durations, std::string name) {
  ComparisonCircuit c = circuit(durations, "/logs/" + name);
  s.compare.compared_files.push_back(
      ComparedFile{.dataset = std::move(c.data), .display_name = name, .laps = std::move(c.laps)});
}

ComparedEntry comparison_entry(std::optional<std::size_t> file, std::optional<std::size_t> lap) {
  return ComparedEntry{compare_source_of(file), lap, 0.0, {}};
}

const Channel* channel(const Dataset& ds, const std::string& name) {
  const auto i = find_channel_exact(ds, name);
  return i ? &ds.channels[*i] : nullptr;
}

std::string curve_channel_name(const AppState& s, const PlotCurve& c) {
  return s.loaded.session->channels.at(c.channel).name;
}

PlotCurve curve_on(const AppState& s, const std::string& name) {
  PlotCurve c;
  c.channel = *find_channel_exact(*s.loaded.session, name);
  return c;
}

// The comparison's bookkeeping of a frame, then its channel step.
void comparison_frame(AppState& s) {
  comparison_refresh(s.loaded, s.compare, video_playing(s.media), s.analysis.lap_config.min_lap_s);
  testing::apply_channel_step(s);
}

void wait_for_rebuild(AppState& s) {
  while (s.compare.rebuild.job) {
    if (auto channels = poll_comparison_rebuild(s.compare.rebuild)) {
      install_comparison_channels(s.loaded, s.compare, std::move(*channels));
      testing::apply_channel_step(s);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

TEST(ComparisonTicks, TogglingKeepsOrderColoursAndTheDragEntry) {
  Comparison c;
  const auto& series = fw::current_palette().series;
  const auto colour = [&](unsigned k) {
    const fw::Color f = series[k % 8];
    return CurveColor{f.r, f.g, f.b, f.a};
  };
  toggle_compared_entry(c, CompareMain{}, 0);
  toggle_compared_entry(c, CompareFile{0}, std::nullopt);
  toggle_compared_entry(c, CompareFile{0}, 0);  // a lap of a file beside the whole file
  ASSERT_EQ(c.compared_entries.size(), 3u);
  EXPECT_EQ(c.compared_entries[2].colour, colour(2));

  toggle_compared_entry(c, CompareMain{}, 0);  // unticked; the others keep their order
  ASSERT_EQ(c.compared_entries.size(), 2u);
  EXPECT_EQ(c.compared_entries[0].source, (CompareSource{CompareFile{0}}));
  EXPECT_FALSE(c.compared_entries[0].lap);
  toggle_compared_entry(c, CompareMain{}, 0);  // ticked again: the next colour, not its old one
  EXPECT_EQ(c.compared_entries.back().colour, colour(3));
  for (std::size_t lap = 1; lap <= 5; ++lap) toggle_compared_entry(c, CompareMain{}, lap);
  EXPECT_EQ(c.compared_entries.back().colour, colour(0));  // the ninth reuses the first

  struct Case {
    std::size_t untick;
    std::optional<std::size_t> drag_after;
  };
  for (const Case& k : {Case{2, std::nullopt}, Case{0, 1}, Case{3, 2}}) {
    Comparison d;
    for (std::size_t lap = 0; lap < 4; ++lap) toggle_compared_entry(d, CompareMain{}, lap);
    d.offset_drag_entry = 2;
    toggle_compared_entry(d, CompareMain{}, k.untick);
    EXPECT_EQ(d.offset_drag_entry, k.drag_after) << k.untick;
  }
}

TEST(ComparisonReference, ModesAndFallbacks) {
  struct Case {
    const char* name;
    DeltaRefMode mode;
    std::vector<ComparedEntry> entries;
    std::optional<DeltaRefChoice> choice;
    std::optional<std::size_t> position;  // of the reference's entry
  };
  // Session laps: OUT 30 s, 20 s, 21 s, 20 s, IN 15 s. File 0: OUT 40 s, 22 s, IN 25 s.
  const std::vector<Case> cases = {
      {"no ticked lap",
       DeltaRefMode::Fastest,
       {comparison_entry({}, std::nullopt)},
       {},
       std::nullopt},
      {"fastest full lap, the shorter in lap left out",
       DeltaRefMode::Fastest,
       {comparison_entry({}, 2), comparison_entry({}, 4), comparison_entry({}, 1)},
       {},
       2},
      {"equal durations keep the earlier tick",
       DeltaRefMode::Fastest,
       {comparison_entry({}, 2), comparison_entry({}, 3), comparison_entry({}, 1)},
       {},
       1},
      {"out and in laps only: the first ticked, never the shortest",
       DeltaRefMode::Fastest,
       {comparison_entry({}, 0), comparison_entry({}, 4)},
       {},
       0},
      {"first full lap",
       DeltaRefMode::First,
       {comparison_entry({}, 0), comparison_entry({0}, 1), comparison_entry({}, 2)},
       {},
       1},
      {"first of an out and an in lap",
       DeltaRefMode::First,
       {comparison_entry({}, 4), comparison_entry({}, 0)},
       {},
       0},
      {"chosen and ticked",
       DeltaRefMode::Chosen,
       {comparison_entry({}, 1), comparison_entry({0}, 1)},
       DeltaRefChoice{CompareFile{0}, 1},
       1},
      {"chosen but unticked: the fastest lap that counts, never the in lap",
       DeltaRefMode::Chosen,
       {comparison_entry({}, 1), comparison_entry({}, 4)},
       DeltaRefChoice{CompareFile{0}, 1},
       0},
      {"no choice: the fastest lap that counts",
       DeltaRefMode::Chosen,
       {comparison_entry({}, 1), comparison_entry({}, 4)},
       {},
       0},
      {"chosen: the user's pick holds, an in lap included",
       DeltaRefMode::Chosen,
       {comparison_entry({}, 1), comparison_entry({}, 4)},
       DeltaRefChoice{CompareMain{}, 4},
       1},
      {"a file out of range and a vanished lap are skipped",
       DeltaRefMode::First,
       {comparison_entry({5}, 1), comparison_entry({}, 9), comparison_entry({0}, 1)},
       {},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = session_state({30, 20, 21, 20, 15});
    add_file(s, {40, 22, 25}, "b.csv");
    s.compare.delta_ref_mode = c.mode;
    s.compare.delta_ref_choice = c.choice;
    s.compare.compared_entries = c.entries;
    const auto ref = comparison_reference_lap(s.loaded, s.compare, s.analysis.lap_config.min_lap_s);
    ASSERT_EQ(ref.has_value(), c.position.has_value());
    if (!ref) continue;
    EXPECT_EQ(ref->first, *c.position);
    const ComparedEntry& e = c.entries[*c.position];
    EXPECT_EQ(ref->second, (*source_laps(s.loaded, s.compare, e.source))[*e.lap]);
  }
}

TEST(ComparisonReference, ANaNDurationNeverWins) {
  AppState s = session_state({30, 20, 21, 20, 15});
  s.loaded.session_laps[1].end = kNaN;
  // A lap whose duration is no number does not count.
  s.compare.compared_entries = {comparison_entry({}, 1), comparison_entry({}, 2)};
  EXPECT_EQ(comparison_reference_lap(s.loaded, s.compare, s.analysis.lap_config.min_lap_s)->first,
            1u);
  s.compare.compared_entries = {comparison_entry({}, 2), comparison_entry({}, 1)};
  EXPECT_EQ(comparison_reference_lap(s.loaded, s.compare, s.analysis.lap_config.min_lap_s)->first,
            0u);
}

TEST(ComparisonSignature, Text) {
  AppState s = session_state({30.12345, 20});
  add_file(s, {10, 12}, "b.csv");
  EXPECT_EQ(comparison_signature_text(s.loaded, s.compare), "0");
  s.compare.delta_ref_mode = DeltaRefMode::Chosen;
  s.compare.compared_entries = {comparison_entry({}, 1), comparison_entry({0}, std::nullopt),
                                comparison_entry({3}, 0), comparison_entry({}, 7),
                                comparison_entry({0}, 0)};
  s.compare.compared_entries[0].time_offset = 4.0;  // offsets are not part of it
  EXPECT_EQ(comparison_signature_text(s.loaded, s.compare),
            "2|None:Some(1):30.123:50.123|Some(0):None:NaN:NaN|Some(3):Some(0):NaN:NaN"
            "|None:Some(7):NaN:NaN|Some(0):Some(0):0.000:10.000");
  s.compare.compare_mode = false;
  EXPECT_EQ(comparison_signature_text(s.loaded, s.compare), "");
  EXPECT_EQ(three_decimals(-0.0005), "-0.001");
  EXPECT_EQ(three_decimals(std::numeric_limits<double>::infinity()), "inf");
}

TEST(ComparisonRefresh, DeltasOfEverySessionAgainstTheReference) {
  AppState s = session_state({30, 20, 22, 15});
  add_file(s, {25, 21, 18}, "b.csv");
  add_file(s, {25, 19}, "c.csv");  // named by no entry
  s.compare.compared_entries = {comparison_entry({}, 1), comparison_entry({}, 2),
                                comparison_entry({0}, 1)};
  comparison_frame(s);
  EXPECT_FALSE(s.compare.rebuild.job);  // small sessions: in the frame

  const Dataset& main = *s.loaded.session;
  const Channel* distance = channel(main, "distance");
  const Channel* delta_t = channel(main, "delta_t");
  const Channel* delta_gps = channel(main, "delta_gps");
  ASSERT_TRUE(distance && delta_t && delta_gps);
  EXPECT_EQ(delta_t->cal->unit, "s");
  EXPECT_EQ(distance->cal->unit, "m");
  // Distance restarts at every lap; deltas are NaN outside the ticked laps, 0 at their start,
  // and the 22 s lap loses 2 s over a lap against the 20 s reference.
  const auto& t = *distance->time;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == 30.0 || t[i] == 50.0) {
      EXPECT_EQ(distance->values[i], 0.0) << t[i];
    }
    if (t[i] < 29.9) {
      EXPECT_TRUE(std::isnan(delta_t->values[i])) << t[i];
    }
    if (t[i] == 30.0) {
      EXPECT_EQ(delta_t->values[i], 0.0);
    }
    if (std::abs(t[i] - 40.0) < 1e-9) {
      EXPECT_NEAR(delta_t->values[i], 0.0, 1e-6);  // itself
    }
    if (std::abs(t[i] - 61.0) < 1e-9) {
      EXPECT_NEAR(delta_t->values[i], 1.0, 0.05);  // half way
    }
    if (std::abs(t[i] - 71.5) < 1e-9) {
      EXPECT_NEAR(delta_gps->values[i], 1.95, 0.06);
    }
  }
  // The compared file named by an entry gets its channels; the other keeps none.
  EXPECT_TRUE(channel(s.compare.compared_files[0].dataset, "delta_gps"));
  EXPECT_TRUE(channel(s.compare.compared_files[0].dataset, "delta_t"));
  EXPECT_FALSE(channel(s.compare.compared_files[1].dataset, "distance"));

  // An offset edit changes nothing; leaving compare mode gives cumulative distances back.
  s.compare.compared_entries[0].time_offset = 3.0;
  const std::string before = s.compare.comparison_signature;
  comparison_frame(s);
  EXPECT_EQ(s.compare.comparison_signature, before);
  s.compare.compare_mode = false;
  comparison_frame(s);
  EXPECT_FALSE(channel(*s.loaded.session, "delta_t"));
  EXPECT_FALSE(channel(s.compare.compared_files[0].dataset, "delta_gps"));
  const Channel* plain = channel(*s.loaded.session, "distance");
  ASSERT_TRUE(plain);
  EXPECT_NEAR(plain->values.back(), 4 * 2 * std::numbers::pi * 100.0, 3.0);
  EXPECT_TRUE(channel(s.compare.compared_files[1].dataset, "distance"));
}

TEST(ComparisonRefresh, SessionWithoutLapsIsLeftAloneTheFilesAreNot) {
  AppState s = session_state({30, 20});
  s.loaded.session_laps.clear();
  add_file(s, {25, 21, 18}, "b.csv");
  s.compare.compared_entries = {comparison_entry({0}, 1), comparison_entry({0}, 2)};
  comparison_frame(s);
  EXPECT_FALSE(channel(*s.loaded.session, "distance"));
  EXPECT_FALSE(channel(*s.loaded.session, "delta_t"));
  const Dataset& file = s.compare.compared_files[0].dataset;
  ASSERT_TRUE(channel(file, "delta_t"));
  EXPECT_TRUE(channel(file, "delta_gps"));
  EXPECT_EQ(std::count_if(file.channels.begin(), file.channels.end(),
                          [](const Channel& c) { return c.name == "delta_t"; }),
            1);
}

// Removing the delta channels and adding them again moves the channels after them; every
// curve still shows the channel it showed, and the curves on the delta channels go.
TEST(ComparisonRefresh, CurvesFollowTheirChannelsByName) {
  AppState s = session_state({30, 20, 22, 15});
  s.compare.compared_entries = {comparison_entry({}, 1), comparison_entry({}, 2)};
  comparison_frame(s);
  set_computed_channel(*s.loaded.session, "extra", Samples(10, 1.0), std::nullopt, "");
  PlotWindow w;
  w.curves = {curve_on(s, "speed"), curve_on(s, "delta_t"), curve_on(s, "extra")};
  w.selected_curve = 2;
  s.view.windows.push_back(w);
  PanelTab tab;
  tab.windows.push_back(w);
  s.view.tabs.push_back(tab);

  s.compare.compared_entries.clear();  // no reference: the delta channels go
  comparison_frame(s);
  for (const PlotWindow* pw : {&s.view.windows[0], &s.view.tabs[0].windows[0]}) {
    ASSERT_EQ(pw->curves.size(), 2u);
    EXPECT_EQ(curve_channel_name(s, pw->curves[0]), "speed");
    EXPECT_EQ(curve_channel_name(s, pw->curves[1]), "extra");
    EXPECT_EQ(pw->selected_curve, 1u);
  }
  s.compare.compared_entries = {comparison_entry({}, 1), comparison_entry({}, 2)};
  comparison_frame(s);
  ASSERT_TRUE(channel(*s.loaded.session, "delta_t"));
  EXPECT_EQ(curve_channel_name(s, s.view.windows[0].curves[1]), "extra");
}

TEST(CurveRemap, PositionsByNameAndXCurves) {
  using Moved = std::vector<std::optional<std::size_t>>;
  EXPECT_EQ(channel_positions_by_name({"a", "d", "b", "d"}, {"d", "a", "b"}),
            (Moved{1, 0, 2, std::nullopt}));
  PlotWindow w;
  w.xy_x_curves.resize(2);
  w.xy_x_curves[0].channel = 1;  // "d": gone below
  w.xy_x_curves[1].channel = 2;
  w.curves.resize(3);
  w.curves[0].channel = 0;
  w.curves[0].x_axis = 1;
  w.curves[1].channel = 2;
  w.curves[1].x_axis = 0;  // against the vanished X curve
  w.curves[2].channel = 3;
  w.curves[2].x_axis = 1;
  w.single_curve = 1;
  remap_window_curves(w, Moved{1, std::nullopt, 0, 2});
  ASSERT_EQ(w.xy_x_curves.size(), 1u);
  EXPECT_EQ(w.xy_x_curves[0].channel, 0u);
  ASSERT_EQ(w.curves.size(), 2u);
  EXPECT_EQ(w.curves[0].channel, 1u);
  EXPECT_EQ(w.curves[0].x_axis, 0u);
  EXPECT_EQ(w.curves[1].channel, 2u);
  EXPECT_EQ(w.curves[1].x_axis, 0u);
  EXPECT_FALSE(w.single_curve);
}

// Session laps of 600, 500 and 520 s at 10 Hz (16 201 samples per channel), and a denser
// compared file (laps of 400 and 420 s at 100 Hz) that brings the copied samples over the
// inline limit; the session's 500 s lap and the file's 420 s lap ticked, the rebuild started.
AppState large_comparison_started() {
  AppState s = session_state({600, 500, 520});
  ComparisonCircuit big = circuit({400, 420}, "/logs/big.csv", 100.0);
  s.compare.compared_files.push_back(ComparedFile{
      .dataset = std::move(big.data), .display_name = "big.csv", .laps = std::move(big.laps)});
  s.compare.compared_entries = {comparison_entry({}, 1), comparison_entry({0}, 1)};
  comparison_frame(s);
  return s;
}

TEST(ComparisonRefresh, LargeSessionsRebuildOnAWorker) {
  AppState s = large_comparison_started();
  ASSERT_TRUE(s.compare.rebuild.job);
  EXPECT_FALSE(channel(*s.loaded.session, "delta_t"));  // not yet: the frame goes on

  wait_for_rebuild(s);
  const Channel* delta_gps = channel(s.compare.compared_files[0].dataset, "delta_gps");
  ASSERT_TRUE(delta_gps);
  ASSERT_TRUE(channel(*s.loaded.session, "delta_t"));
  // Against the 500 s lap, the 420 s lap gains 80 s over its lap.
  const auto& times = *delta_gps->time;
  const auto at =
      std::find_if(times.begin(), times.end(), [](double t) { return std::abs(t - 819.0) < 1e-6; });
  ASSERT_NE(at, times.end());
  EXPECT_NEAR(delta_gps->values[static_cast<std::size_t>(at - times.begin())], -79.8, 0.5);
}

TEST(ComparisonRefresh, AStaleGenerationIsDropped) {
  AppState s = large_comparison_started();
  ASSERT_TRUE(s.compare.rebuild.job);
  ++s.compare.rebuild.generation;  // the comparison changed again meanwhile
  wait_for_rebuild(s);
  EXPECT_FALSE(channel(*s.loaded.session, "delta_t"));
  EXPECT_FALSE(channel(s.compare.compared_files[0].dataset, "delta_gps"));

  // A change while a worker runs abandons it; the newer rebuild is the one installed.
  AppState t = large_comparison_started();
  t.compare.compared_entries = {comparison_entry({}, 1)};
  comparison_frame(t);
  wait_for_rebuild(t);
  EXPECT_TRUE(channel(*t.loaded.session, "delta_t"));
  EXPECT_FALSE(channel(t.compare.compared_files[0].dataset, "delta_gps"));
}

TEST(ComparisonPlayback, CursorLoopsOverTheLongestComparedLap) {
  struct Case {
    double cursor;
    bool playing;
    double after;
  };
  const std::vector<Case> cases = {
      {80.0, true, 5.0},
      {150.0, true, 0.0},
      {70.0, true, 70.0},
      {80.0, false, 80.0},
      {std::numeric_limits<double>::infinity(), true, 0.0},
  };
  for (const Case& c : cases) {
    AppState s = session_state({60, 75});
    s.compare.compared_entries = {comparison_entry({}, 0), comparison_entry({}, 1),
                                  comparison_entry({}, 9)};
    s.loaded.cursor_time = c.cursor;
    loop_cursor_over_compared_laps(s.loaded, s.compare, c.playing);
    EXPECT_EQ(s.loaded.cursor_time, c.after) << c.cursor;
  }
  AppState s = session_state({60, 75});
  s.compare.compared_entries = {comparison_entry({}, 0)};
  s.loaded.cursor_time = kNaN;
  loop_cursor_over_compared_laps(s.loaded, s.compare, true);
  EXPECT_TRUE(std::isnan(s.loaded.cursor_time));
  EXPECT_FALSE(video_playing(s.media));  // no video plays it
}

TEST(ComparedLabels, EntriesThatNoLongerResolveAreLeftOut) {
  AppState s = session_state({30, 20, 22});
  add_file(s, {25, 21}, "b.csv");
  s.compare.compared_files.push_back(ComparedFile{.display_name = "empty.csv"});
  s.compare.compared_entries = {comparison_entry({}, 7), comparison_entry({3}, 0),
                                comparison_entry({1}, std::nullopt), comparison_entry({0}, 1),
                                comparison_entry({}, std::nullopt)};
  s.compare.compared_entries[3].time_offset = 1.5;
  s.compare.delta_ref_choice = DeltaRefChoice{CompareFile{0}, 1};
  const auto labels = compared_entry_labels(s.loaded, s.compare);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].label, "b.csv · IN");
  EXPECT_EQ(labels[0].start, 25.0);
  EXPECT_EQ(labels[0].time_offset, 1.5);
  EXPECT_TRUE(labels[0].chosen_reference);
  EXPECT_EQ(labels[1].label, "run.csv");
  EXPECT_EQ(labels[1].end, 72.0);
  EXPECT_FALSE(labels[1].chosen_reference);

  // Markers: each run's position at its own aligned time, here the file's lap start.
  s.loaded.cursor_time = 1.5;
  const auto markers = compared_points_at_cursor(s.loaded, s.compare, "gps_lat", "gps_lng");
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_NEAR(markers[0].lat, 45.0, 1e-9);             // every lap starts at the circle's east end
  s.compare.compared_entries[3].time_offset = -100.0;  // past the end of the file's track
  EXPECT_EQ(compared_points_at_cursor(s.loaded, s.compare, "gps_lat", "gps_lng").size(), 1u);
  s.compare.compare_mode = false;
  EXPECT_TRUE(compared_entry_labels(s.loaded, s.compare).empty());
}

}  // namespace
}  // namespace vexo
