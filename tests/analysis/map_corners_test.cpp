// The map's corner overlay on a generated lap: the reference's corners drawn on its fixes,
// and every lap's minimum speed and time through them, NaN for a lap without a path.

#include "analysis/map_corners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/circuit_testing.h"
#include "analysis/dist.h"

namespace vexo {
namespace {

using testing::circuit_session;
using testing::make_circuit;

TEST(MapCorners, EachReferenceCornerWithEveryLapThroughIt) {
  // The reference slows to 80 km/h through the hairpin; the compared session is the same lap
  // without a speed channel; the third has no position channels at all.
  const testing::Circuit ref = make_circuit({{200, 90, 40}, {150, -180, 25}}, 150, [](double s) {
    return s > 450 && s < 650 ? 80.0 : 120.0;
  });
  const Dataset session = circuit_session(ref);
  const Dataset no_speed = circuit_session(ref, false);
  Dataset no_track;
  no_track.time = {0.0, 1.0};
  no_track.channels.push_back(testing::named_channel("gps_speed_kmh", {100, 100}));

  const double end = ref.t.back();
  const std::vector<LabelledLap> laps = {
      {"ref", &session, 0.0, end}, {"bare", &no_speed, 0.0, end}, {"none", &no_track, 0.0, 1.0}};
  const auto got = map_corners_with_speeds(laps, "gps_lat", "gps_lng", CornerConfig{});
  ASSERT_EQ(got.size(), 2u);

  const auto path = build_lap_path(session, 0.0, end, "gps_lat", "gps_lng");
  ASSERT_TRUE(path);
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    const CornerWithSpeeds& mc = got[i];
    EXPECT_EQ(mc.corner.number, static_cast<int>(i) + 1);
    ASSERT_EQ(mc.laps.size(), 3u);
    EXPECT_EQ(mc.laps[0].label, "ref");
    EXPECT_EQ(mc.laps[2].label, "none");
    EXPECT_TRUE(std::isnan(mc.laps[2].v_min_kmh));
    EXPECT_TRUE(std::isnan(mc.laps[2].duration_s));
    // Same path without speeds: 0 km/h, the same time through.
    EXPECT_EQ(mc.laps[1].v_min_kmh, 0.0);
    EXPECT_DOUBLE_EQ(mc.laps[1].duration_s, mc.laps[0].duration_s);
    const CornerMetrics m = corner_metrics(*path, speed_series_kmh(session), mc.corner);
    EXPECT_EQ(mc.laps[0].v_min_kmh, m.v_min_kmh);
    EXPECT_GT(mc.laps[0].duration_s, 0.0);

    // The polyline runs from the entry's interpolated fix through every fix of the corner to
    // the exit's.
    const double t_entry = interpolate_sorted(path->s, path->t, mc.corner.entry);
    const double t_exit = interpolate_sorted(path->s, path->t, mc.corner.exit);
    std::size_t inside = 0;
    for (double t : ref.t) inside += t >= t_entry && t <= t_exit;
    ASSERT_EQ(mc.polyline.size(), inside + 2);
    EXPECT_NEAR(mc.polyline.front()[0], interpolate_sorted(ref.t, ref.lat, t_entry), 1e-12);
    EXPECT_NEAR(mc.polyline.back()[1], interpolate_sorted(ref.t, ref.lon, t_exit), 1e-12);
    const double t_apex = interpolate_sorted(path->s, path->t, mc.corner.apex);
    EXPECT_NEAR(mc.apex_lat, interpolate_sorted(ref.t, ref.lat, t_apex), 1e-12);
    EXPECT_NEAR(mc.apex_lon, interpolate_sorted(ref.t, ref.lon, t_apex), 1e-12);
  }
  EXPECT_NEAR(got[0].laps[0].v_min_kmh, 120.0, 1e-9);
  EXPECT_NEAR(got[1].laps[0].v_min_kmh, 80.0, 1e-9);
  EXPECT_FALSE(got[1].corner.left);

  // Without laps, a reference path or a corner there is nothing to draw.
  EXPECT_TRUE(map_corners_with_speeds({}, "gps_lat", "gps_lng", CornerConfig{}).empty());
  const std::vector<LabelledLap> trackless = {{"none", &no_track, 0.0, 1.0}, laps[0]};
  EXPECT_TRUE(map_corners_with_speeds(trackless, "gps_lat", "gps_lng", CornerConfig{}).empty());
  EXPECT_TRUE(
      map_corners_with_speeds(laps, "gps_lat", "gps_lng", CornerConfig{150, 500, 25}).empty());
}

}  // namespace
}  // namespace vexo
