// A real circuit session (RaceChrono export of BMW Taupo, 20 Hz GPS) read with our CSV reader:
// its track, the crossings of a gate laid across the finish line, and the laps they cut,
// against the values the fixture script worked out on its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/laps.h"
#include "data/csv_import.h"
#include "fixture_expected.h"

namespace vexo {
namespace {

const std::filesystem::path kLapsRealdataDir = VEXO_FIXTURES_DIR "/laps_realdata";

std::map<std::string, std::vector<double>> laps_read_expected() {
  return testing::read_key_values(kLapsRealdataDir / "expected.txt");
}

// Our crossings and the script's use the same planar formula, so they agree to rounding;
// 1e-6 s leaves room for a different order of the same operations.
constexpr double kCrossingTol = 1e-6;

TEST(LapsOnARealTrack, TrackGateCrossingsAndLapsMatchTheIndependentComputation) {
  if (!std::filesystem::exists(kLapsRealdataDir / "expected.txt")) {
    GTEST_SKIP() << "no real sample session (" << VEXO_REALDATA_DIR << ")";
  }
  auto expected = laps_read_expected();
  auto ds = import_csv(kLapsRealdataDir / "track.csv");
  ASSERT_TRUE(ds.ok()) << ds.error();
  ASSERT_EQ(ds->time.size(), static_cast<std::size_t>(expected["rows"][0]));

  // Every row is a valid fix; the positions are the file's decimals, read exactly.
  const TrackPoints track = gps_track_points(*ds, "gps_lat", "gps_lng");
  ASSERT_EQ(track.times.size(), static_cast<std::size_t>(expected["track_points"][0]));
  for (const auto& [key, at] : {std::pair{"first_point", std::size_t{0}},
                                std::pair{"last_point", track.times.size() - 1}}) {
    SCOPED_TRACE(key);
    const std::vector<double>& p = expected[key];
    EXPECT_NEAR(track.times[at], p[0], 1e-9);
    EXPECT_EQ(track.points[at][0], p[1]);
    EXPECT_EQ(track.points[at][1], p[2]);
  }

  const std::vector<double>& g = expected["gate"];
  const GateConfig gate{{g[0], g[1]}, {g[2], g[3]}};
  const std::vector<double> crossings = gate_crossing_times(track.times, track.points, gate);
  const std::vector<double>& want = expected["crossings"];
  ASSERT_EQ(crossings.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(crossings[i], want[i], kCrossingTol) << i;
    // The logger's own lap changes fall on the first row past the line, 50 ms at most later.
    EXPECT_NEAR(crossings[i], expected["file_lap_changes"][i], 0.05) << i;
  }

  // With the default gap the first crossing, 3.7 s into the data, is too close to its start.
  for (const auto& [key, min_lap_s] : {std::pair{"laps_min5", 5.0}, std::pair{"laps_min1", 1.0}}) {
    SCOPED_TRACE(key);
    LapConfig config;
    config.gate = gate;
    config.min_lap_s = min_lap_s;
    const std::vector<Lap> laps = compute_laps(*ds, config, "gps_lat", "gps_lng");
    const std::vector<double>& bounds = expected[key];
    ASSERT_EQ(laps.size() * 2, bounds.size());
    for (std::size_t i = 0; i < laps.size(); ++i) {
      EXPECT_EQ(laps[i].number, i + 1);
      EXPECT_NEAR(laps[i].start, bounds[2 * i], kCrossingTol);
      EXPECT_NEAR(laps[i].end, bounds[2 * i + 1], kCrossingTol);
    }
  }
}

}  // namespace
}  // namespace vexo
