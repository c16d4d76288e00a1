// A real circuit session (RaceChrono export of BMW Taupo, 20 Hz GPS) read with our CSV
// reader: the time lost against its full lap by distance and by GPS, and the nearest points
// of that lap, against the values the fixture script worked out with numpy on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/delta_channels.h"
#include "analysis/distance_series.h"
#include "data/csv_import.h"
#include "fixture_expected.h"
#include "series_testing.h"

namespace vexo {
namespace {

const std::filesystem::path kDeltaRealdataDir = VEXO_FIXTURES_DIR "/delta_realdata";

std::vector<double> read_values(const char* name) {
  return testing::read_f64((kDeltaRealdataDir / name).string());
}

std::optional<std::size_t> index_of(double v) {
  if (v < 0) return std::nullopt;
  return static_cast<std::size_t>(v);
}

// The reader's times and the script's differ in the last bits; the distances built on them
// and the reference times read off them by a few nanoseconds.
constexpr double kTimeTol = 1e-6;

void expect_close_series(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << "at " << i << ": " << got[i];
    else
      EXPECT_NEAR(got[i], want[i], kTimeTol) << "at " << i;
  }
}

TEST(DeltaOnARealTrack, DeltasAndNearestPointsMatchTheIndependentComputation) {
  if (!std::filesystem::exists(kDeltaRealdataDir / "expected.txt")) {
    GTEST_SKIP() << "no real sample session (" << VEXO_REALDATA_DIR << ")";
  }
  auto expected = testing::read_key_values(kDeltaRealdataDir / "expected.txt");
  auto ds = import_csv(kDeltaRealdataDir / "track.csv");
  ASSERT_TRUE(ds.ok()) << ds.error();
  ASSERT_EQ(ds->time.size(), static_cast<std::size_t>(expected["rows"][0]));
  const std::vector<double>& b = expected["laps"];
  const std::vector<Lap> laps{{1, b[0], b[1]}, {2, b[2], b[3]}, {3, b[4], b[5]}};

  const std::optional<DistanceSeries> distance = compute_distance_series(*ds);
  ASSERT_TRUE(distance);
  const SeriesView series{distance->time, distance->distance};
  const DeltaReference ref = build_delta_reference(*ds, laps[1], series);

  // The same projection, to the bit: the point indices below are compared exactly.
  const std::vector<double>& r = expected["reference"];
  EXPECT_EQ(ref.lat0, r[0]);
  EXPECT_EQ(ref.lon0, r[1]);
  EXPECT_EQ(ref.kx, r[2]);
  EXPECT_EQ(ref.ky, r[3]);
  ASSERT_EQ(ref.points.size(), static_cast<std::size_t>(r[4]));
  EXPECT_NEAR(ref.points.back().s, r[5], 1e-6);
  EXPECT_EQ(ref.dist_m.size(), static_cast<std::size_t>(r[6]));

  const auto by_distance = delta_t_by_distance(laps, series, ref);
  ASSERT_TRUE(by_distance);
  {
    SCOPED_TRACE("by distance");
    expect_close_series(by_distance->values, read_values("delta_t.f64"));
  }
  const auto by_gps = delta_t_by_gps(*ds, laps, ref);
  ASSERT_TRUE(by_gps);
  {
    SCOPED_TRACE("by GPS");
    expect_close_series(by_gps->values, read_values("delta_gps.f64"));
  }

  // Every fix of the session against the whole lap, then points up to 600 m off the track,
  // some beyond the 40 cells searched.
  const auto pos = position_series(*ds);
  ASSERT_TRUE(pos);
  const std::vector<double> nearest = read_values("nearest.f64");
  ASSERT_EQ(nearest.size(), pos->times.size());
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    const double x = (pos->lng[i] - ref.lon0) * ref.kx;
    const double y = (pos->lat[i] - ref.lat0) * ref.ky;
    EXPECT_EQ(nearest_reference_point(ref, x, y, std::nullopt), index_of(nearest[i])) << i;
  }
  const std::vector<double> queries = read_values("queries.f64");
  ASSERT_EQ(queries.size() % 3, 0u);
  ASSERT_GT(expected["misses_found"][0], 0);
  for (std::size_t q = 0; q + 2 < queries.size(); q += 3) {
    EXPECT_EQ(nearest_reference_point(ref, queries[q], queries[q + 1], std::nullopt),
              index_of(queries[q + 2]))
        << "query at " << queries[q] << ", " << queries[q + 1];
  }
}

// Real recordings against a sparser copy of themselves (VBOX 100 Hz against 10 Hz, phone and
// circuit exports 20 Hz against 10 Hz): the fixes projected on the reference path, as the
// fixture script worked them out with numpy.
TEST(DeltaOnARealTrack, ProjectionOnASparserReferenceMatchesTheIndependentComputation) {
  const std::filesystem::path dir = VEXO_FIXTURES_DIR "/delta_projection_realdata";
  std::ifstream cases(dir / "cases.txt");
  std::string name;
  double start = 0.0, end = 0.0;
  int seen = 0;
  while (cases >> name >> start >> end) {
    SCOPED_TRACE(name);
    ++seen;
    auto session = import_csv(dir / name / "session.csv");
    auto reference = import_csv(dir / name / "reference.csv");
    ASSERT_TRUE(session.ok()) << session.error();
    ASSERT_TRUE(reference.ok()) << reference.error();
    const std::vector<Lap> laps{{1, start, end}};
    const DeltaReference ref = build_delta_reference(*reference, laps[0], std::nullopt);
    const auto delta = delta_t_by_gps(*session, laps, ref);
    ASSERT_TRUE(delta);
    const std::vector<double> want = testing::read_f64((dir / name / "delta.f64").string());
    expect_close_series(delta->values, want);
    if (name == "circuit") {
      // The same lap, so at the line no time is lost.
      ASSERT_FALSE(delta->values.empty());
      EXPECT_NEAR(delta->values.back(), 0.0, 5e-3);
    }
  }
  if (seen == 0) GTEST_SKIP() << "no real recording (" << VEXO_REALDATA_DIR << ")";
}

}  // namespace
}  // namespace vexo
