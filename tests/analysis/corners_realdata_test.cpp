// The corners of a real lap (RaceChrono export of BMW Taupo, 20 Hz GPS) read with our CSV
// reader, against those the fixture script worked out on its own: real GPS noise drives the
// thresholds, the merging and the apex far harder than a generated lap.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/corners.h"
#include "data/csv_import.h"

namespace vexo {
namespace {

const std::filesystem::path kDir = VEXO_FIXTURES_DIR "/corners_realdata";

struct Expected {
  double start = 0.0, end = 0.0, length = 0.0;
  std::vector<std::vector<double>> corners;
};

Expected read_expected() {
  Expected e;
  std::ifstream in(kDir / "expected.txt");
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    std::string key;
    words >> key;
    std::vector<double> values;
    for (std::string w; words >> w;) values.push_back(std::stod(w));
    if (key == "lap") {
      e.start = values.at(0);
      e.end = values.at(1);
    } else if (key == "length") {
      e.length = values.at(0);
    } else if (key == "corner") {
      e.corners.push_back(values);
    }
  }
  return e;
}

TEST(CornersOnARealLap, MatchTheIndependentComputation) {
  if (!std::filesystem::exists(kDir / "expected.txt")) {
    GTEST_SKIP() << "no real sample session (" << VEXO_REALDATA_DIR << ")";
  }
  const Expected want = read_expected();
  auto ds = import_csv(kDir / "track.csv");
  ASSERT_TRUE(ds.ok()) << ds.error();

  const auto path = build_lap_path(*ds, want.start, want.end, "gps_lat", "gps_lng");
  ASSERT_TRUE(path);
  EXPECT_NEAR(path->s.back(), want.length, 1e-6);
  const auto speed = speed_series_kmh(*ds);
  ASSERT_TRUE(speed);

  const std::vector<Corner> corners = detect_corners(*path, speed, CornerConfig{});
  ASSERT_EQ(corners.size(), want.corners.size());
  for (std::size_t i = 0; i < corners.size(); ++i) {
    SCOPED_TRACE(i);
    const Corner& c = corners[i];
    const std::vector<double>& w = want.corners[i];
    EXPECT_EQ(c.number, static_cast<int>(i) + 1);
    EXPECT_EQ(c.entry, w[0]);
    EXPECT_EQ(c.apex, w[1]);
    EXPECT_EQ(c.exit, w[2]);
    EXPECT_NEAR(c.radius, w[3], 1e-9 * w[3]);
    EXPECT_NEAR(c.angle_deg, w[4], 1e-9 * w[4]);
    EXPECT_EQ(c.left, w[5] == 1.0);

    const CornerMetrics m = corner_metrics(*path, speed, c);
    EXPECT_NEAR(m.v_min_kmh, w[6], 1e-9);
    ASSERT_EQ(m.brake_before_entry_m.has_value(), !std::isnan(w[7]));
    if (m.brake_before_entry_m) {
      EXPECT_NEAR(c.entry - *m.brake_before_entry_m, w[7], 1e-9);
    }
  }
}

}  // namespace
}  // namespace vexo
