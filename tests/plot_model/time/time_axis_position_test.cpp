// The time view's Position axis: compared traces placed along the first trace's path by GPS.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "plot_model/time/time_axis.h"

namespace vexo {
namespace {

// Straight east along latitude 46.2 at 20 m/s, one fix a second, from `start_s`.
Dataset drive_east(std::size_t n, double start_s, double slower = 1.0) {
  const double m_per_deg = 111320.0 * std::cos(46.2 * std::numbers::pi / 180.0);
  Dataset ds;
  std::vector<double> lat(n, 46.2), lng(n);
  for (std::size_t k = 0; k < n; ++k) {
    ds.time.push_back(start_s + slower * static_cast<double>(k));
    lng[k] = 6.1 + 20.0 * static_cast<double>(k) / m_per_deg;
  }
  ds.channels.push_back({.name = "gps_lat", .values = to_samples(lat)});
  ds.channels.push_back({.name = "gps_lng", .values = to_samples(lng)});
  return ds;
}

TEST(TimeAxisPosition, TracesArePlacedAlongTheFirstTracesPath) {
  const Dataset first = drive_east(11, 100.0);
  const Dataset second = drive_east(11, 0.0, 2.0);  // the same road at half the speed
  const Dataset no_gps{.time = {0, 1, 2}};
  const std::vector<ComparedTrace> traces{{.dataset = &first, .start = 100.0, .end = 110.0},
                                          {.dataset = &second, .start = 0.0, .end = 20.0},
                                          {.dataset = &no_gps, .start = 0.0, .end = 2.0}};
  PlotWindow w = new_plot_window(0, "t", {}, YLayoutSharedAuto{});
  w.settings.time.x_axis = XAxisMode::Position;
  const TimeAxisFrame f = build_time_axis(w, first, traces);
  ASSERT_EQ(f.trace_pairs.size(), 3u);
  ASSERT_TRUE(f.trace_pairs[0] && f.trace_pairs[1]);
  EXPECT_FALSE(f.trace_pairs[2]);
  for (std::size_t k = 0; k <= 10; ++k) {
    EXPECT_EQ(f.trace_pairs[0]->times[k], static_cast<double>(k));
    EXPECT_EQ(f.trace_pairs[1]->times[k], 2.0 * static_cast<double>(k));
    EXPECT_NEAR(f.trace_pairs[0]->dists[k], 20.0 * static_cast<double>(k), 1e-3);
    EXPECT_EQ(f.trace_pairs[1]->dists[k], f.trace_pairs[0]->dists[k]);
  }
  EXPECT_TRUE(f.position_labels);
  ASSERT_TRUE(f.mapping);
  EXPECT_NEAR(f.full_x.hi, 200.0, 1e-3);

  // A first trace without GPS: no trace is placed, the axis falls back to time.
  const std::vector<ComparedTrace> blind{{.dataset = &no_gps, .start = 0.0, .end = 2.0},
                                         {.dataset = &first, .start = 100.0, .end = 110.0}};
  const TimeAxisFrame g = build_time_axis(w, first, blind);
  EXPECT_FALSE(g.trace_pairs[0] || g.trace_pairs[1]);
  EXPECT_FALSE(g.mapping);
  EXPECT_FALSE(g.position_labels);
}

}  // namespace
}  // namespace vexo
