/*
 * Checks how the fixes of a track become heights: fixes are grouped into grid cells, each cell's
 * point is asked for in batches, and the answers become anchors in time between which heights are
 * interpolated. Most tests pass in their own ask and pause callables, so the questions and pauses
 * can be inspected without a network. The last two run the same path through fetch_track_elevation
 * against a test server.
 */
#include "map_model/track_elevation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "elevation_test_server.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TrackElevationInput track(ElevationSource source, std::vector<double> lats,
                          std::vector<double> lons) {
  TrackElevationInput in;
  in.source = source;
  in.lats = std::move(lats);
  in.lons = std::move(lons);
  // One fix per second from t = 0, so an index doubles as its time in the expected values.
  for (std::size_t k = 0; k < in.lats.size(); ++k) in.times.push_back(static_cast<double>(k));
  in.valid.assign(in.lats.size(), 1);
  return in;
}

// Answers each point with its latitude text's number, and keeps what was asked.
struct Recorder {
  std::vector<std::vector<std::string>> lats;
  std::vector<std::vector<std::string>> lons;
  int pauses = 0;
  // The callable keeps a pointer to this Recorder, which must outlive the run. Heights equal the
  // latitudes asked, so expected results can be read off the input.
  ElevationAsk ask() {
    return [this](std::span<const std::string> la,
                  std::span<const std::string> lo) -> Result<std::vector<double>> {
      lats.emplace_back(la.begin(), la.end());
      lons.emplace_back(lo.begin(), lo.end());
      std::vector<double> h;
      for (const std::string& t : la) h.push_back(std::stod(t));
      return h;
    };
  }
  ElevationPause pause() {
    return [this] { return ++pauses, true; };
  }
};

TEST(ElevationCell, RoundsHalvesAwayFromZeroAndSaturates) {
  // 45.0004 / 0.001 = 45000.4 gives 45000, while 45.0004 / 0.0003 = 150001.33 gives 150001;
  // quotients past the int32 range stop at its ends.
  const struct {
    double v;
    double step;
    std::int32_t index;
  } cases[] = {
      {0.25, 0.5, 1},
      {-0.25, 0.5, -1},
      {0.24, 0.5, 0},
      {1e300, 0.001, std::numeric_limits<std::int32_t>::max()},
      {-1e300, 0.001, std::numeric_limits<std::int32_t>::min()},
      {45.0001, 0.001, 45000},
      {45.0004, 0.001, 45000},
      {45.0001, 0.0003, 150000},
      {45.0004, 0.0003, 150001},
  };
  for (const auto& c : cases) EXPECT_EQ(elevation_cell_index(c.v, c.step), c.index) << c.v;
}

TEST(TrackElevation, CellsPerSourceAndTheirPoints) {
  Recorder meteo;
  ASSERT_TRUE(track_elevation(track(ElevationSource::OpenMeteo, {45.0001, 45.0004}, {7.0, 7.0}),
                              meteo.ask(), meteo.pause()));
  ASSERT_EQ(meteo.lats.size(), 1u);
  EXPECT_EQ(meteo.lats[0], (std::vector<std::string>{"45.00000"}));
  Recorder srtm;
  ASSERT_TRUE(track_elevation(track(ElevationSource::Srtm30m, {45.0001, 45.0004}, {7.0, 7.0}),
                              srtm.ask(), srtm.pause()));
  ASSERT_EQ(srtm.lats.size(), 1u);
  // The point asked is the cell index times the step, not the fix: 7.0 / 0.0003 = 23333.3 gives
  // index 23333 and longitude 6.9999.
  EXPECT_EQ(srtm.lats[0], (std::vector<std::string>{"45.00000", "45.00030"}));
  EXPECT_EQ(srtm.lons[0], (std::vector<std::string>{"6.99990", "6.99990"}));
}

TEST(TrackElevation, BatchesOfAHundredWithPausesBetween) {
  std::vector<double> lats;
  // Steps of 0.01 degree put each of the 250 latitudes in its own cell, which makes batches of
  // 100, 100 and 50.
  for (int i = 0; i < 250; ++i) lats.push_back(40.0 + 0.01 * i);
  // Laps over the same line ask nothing more.
  const std::vector<double> again = lats;
  // The lap is inserted from a copy because a vector must not insert a range of its own elements.
  lats.insert(lats.end(), again.begin(), again.end());
  Recorder r;
  const auto got = track_elevation(
      track(ElevationSource::OpenMeteo, lats, std::vector<double>(lats.size(), 2.0)), r.ask(),
      r.pause());
  ASSERT_TRUE(got);
  ASSERT_EQ(r.lats.size(), 3u);
  EXPECT_EQ(r.lats[0].size(), 100u);
  EXPECT_EQ(r.lats[1].size(), 100u);
  EXPECT_EQ(r.lats[2].size(), 50u);
  EXPECT_EQ(r.lats[1].front(), "41.00000");
  EXPECT_EQ(r.pauses, 2);
}

TEST(TrackElevation, LeftOutFixesAndHeightsWithoutAnswer) {
  TrackElevationInput in = track(ElevationSource::OpenMeteo, {0.0, kNaN, 45.0, 45.5, 46.0, 46.5},
                                 {0.0, 7.0, 7.0, 7.0, 7.0, 7.0});
  in.valid[4] = 0;
  Recorder r;
  auto got = track_elevation(in, r.ask(), r.pause());
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 6u);
  // Fix 0 sits at latitude 0 and longitude 0, fix 1 has no latitude and fix 4 is marked invalid.
  // Fix 4 lies between the anchors at t = 3 and 5, yet is not filled in.
  for (const std::size_t k : {0u, 1u, 4u}) EXPECT_TRUE(std::isnan((*got)[k])) << k;
  // Anchors at t = 2, 3 and 5: heights in between are linear in time.
  EXPECT_DOUBLE_EQ((*got)[2], 45.0);
  EXPECT_DOUBLE_EQ((*got)[3], 45.5);
  EXPECT_DOUBLE_EQ((*got)[5], 46.5);

  // A point the service had no height for starts no anchor and stays NaN.
  const ElevationAsk holes = [](std::span<const std::string> la,
                                std::span<const std::string>) -> Result<std::vector<double>> {
    std::vector<double> h;
    for (const std::string& t : la) h.push_back(t == "45.50000" ? kNaN : std::stod(t));
    return h;
  };
  got = track_elevation(track(ElevationSource::OpenMeteo, {45.0, 45.5, 46.0}, {7, 7, 7}), holes,
                        [] { return true; });
  ASSERT_TRUE(got);
  EXPECT_DOUBLE_EQ((*got)[0], 45.0);
  // Interpolating between its neighbours would give 45.5 here, so NaN shows that the gap is not
  // bridged.
  EXPECT_TRUE(std::isnan((*got)[1]));
  EXPECT_DOUBLE_EQ((*got)[2], 46.0);
}

TEST(TrackElevation, StaysPinTheirCellsHeightAtTheirMiddle) {
  // Two samples in cell A (t 0, 1), two in B (t 2, 3): anchors at 0.5 and 2.5.
  TrackElevationInput in =
      track(ElevationSource::OpenMeteo, {10.0, 10.0, 20.0, 20.0}, {1.0, 1.0, 1.0, 1.0});
  Recorder r;
  auto got = track_elevation(in, r.ask(), r.pause());
  ASSERT_TRUE(got);
  EXPECT_DOUBLE_EQ((*got)[0], 10.0);  // before the first anchor
  // t = 1 is 0.5 s into the 2 s between the anchors, giving 12.5; t = 2 is 1.5 s in, giving 17.5.
  EXPECT_DOUBLE_EQ((*got)[1], 10.0 + 10.0 * 0.5 / 2.0);
  EXPECT_DOUBLE_EQ((*got)[2], 10.0 + 10.0 * 1.5 / 2.0);
  EXPECT_DOUBLE_EQ((*got)[3], 20.0);  // after the last
  // One cell only: one anchor, its height everywhere.
  got = track_elevation(track(ElevationSource::OpenMeteo, {5.0, 5.0001, 5.0002}, {1, 1, 1}),
                        r.ask(), r.pause());
  ASSERT_TRUE(got);
  // All three latitudes round to index 5000 at a step of 0.001, so there is no second anchor to
  // interpolate towards.
  for (const double h : *got) EXPECT_DOUBLE_EQ(h, 5.0);
}

TEST(TrackElevation, FailuresEndTheRun) {
  // Error texts are compared word for word, so the language is fixed for the test.
  const ScopedLang english(Lang::En);
  Recorder r;
  const auto none = track_elevation(track(ElevationSource::OpenMeteo, {0.0, kNaN}, {0.0, 1.0}),
                                    r.ask(), r.pause());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "No valid GPS position to query elevation for.");
  EXPECT_TRUE(r.lats.empty());
  const ElevationAsk short_answer =
      [](std::span<const std::string> la,
         std::span<const std::string>) -> Result<std::vector<double>> {
    // One height fewer than asked: two points get one answer, which cannot be matched to cells and
    // must fail the run.
    return std::vector<double>(la.size() - 1, 1.0);
  };
  const auto cut = track_elevation(track(ElevationSource::OpenMeteo, {1.0, 2.0}, {1.0, 1.0}),
                                   short_answer, [] { return true; });
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "Incomplete elevation response.");
}

class TrackElevationServed : public testing::ElevationServerSuite {};

TEST_F(TrackElevationServed, ATrackOverThePlaneGetsItsHeights) {
  for (const ElevationSource source : kElevationSources) {
    SCOPED_TRACE(static_cast<int>(source));
    TrackElevationInput in;
    in.source = source;
    // A straight run at 10 Hz crossing a few hundred cells.
    for (int k = 0; k < 3000; ++k) {
      in.times.push_back(0.1 * k);
      in.lats.push_back(45.0 + 2e-5 * k);
      in.lons.push_back(6.0 + 1.5e-5 * k);
    }
    in.valid.assign(in.lats.size(), 1);
    const ElevationService s = service("plane");
    const auto got = fetch_track_elevation(s, in);
    ASSERT_TRUE(got) << got.error();
    const double step = elevation_cell_step(source);
    // Heights come from cell points rather than from the fixes, so the allowed error grows with
    // the cell: 55 * 0.001 = 0.055 at a step of 0.001.
    const double tolerance = (40.0 + 15.0) * step;
    for (std::size_t k = 0; k < got->size(); ++k) {
      ASSERT_NEAR((*got)[k], testing::plane_height(in.lats[k], in.lons[k]), tolerance) << k;
    }
    const auto asked = queries().size();
    // At a step of 0.001 the run crosses about 105 cells, just over one batch of 100, so a second
    // query is needed.
    EXPECT_GE(asked, 2u);
    // One pause falls between two batches and none after the last. Both records must cover this
    // source's run alone for the counts to match.
    EXPECT_EQ(waits(),
              std::vector<std::chrono::milliseconds>(asked - 1, elevation_batch_pause(source)));
  }
}

TEST_F(TrackElevationServed, AShortAnswerFailsTheWholeRun) {
  const ScopedLang english(Lang::En);
  TrackElevationInput in = track(ElevationSource::Srtm30m, {45.0, 45.1}, {6.0, 6.0});
  const auto got = fetch_track_elevation(service("short"), in);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Incomplete elevation response.");
}

}  // namespace
}  // namespace vexo
