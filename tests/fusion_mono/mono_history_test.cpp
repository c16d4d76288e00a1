// The smoother on the slim history against the history kept whole, and its step on a
// singular prediction.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "fusion_mono/mono_core.h"
#include "fusion_mono/mono_smoother.h"
#include "mono_test_session.h"

namespace vexo::fusion {
namespace {

TEST(MonoHistory, SlimHistorySmoothsBitForBitAsTheStoredOne) {
  // Parked, pulling away, a straight, a corner with a GPS outage longer than a segment, and
  // a stop: fixes, standstills, straight-line recalibrations and long predictions.
  mono_test::Session s = mono_test::drive(
      {{1.0, 0.0, 0.0}, {2.0, 3.0, 0.0}, {2.5, 0.0, 0.0}, {1.5, 0.0, 0.3}, {1.0, -2.0, 0.0}}, 0.0);
  for (std::size_t i = 560; i < 640; ++i) {
    (*s.gps.lat)[i] = (*s.gps.lat)[559];
    (*s.gps.lon)[i] = (*s.gps.lon)[559];
  }
  (*s.gps.lat)[700] = std::numeric_limits<double>::quiet_NaN();  // one fix lost
  const MonoRun slim = run_mono(s.inputs(), FusionConfig{}, MonoHistoryForm::Slim);
  const MonoRun stored = run_mono(s.inputs(), FusionConfig{}, MonoHistoryForm::Stored);
  ASSERT_EQ(slim.channels.size(), 14u);
  ASSERT_EQ(stored.channels.size(), 14u);
  for (std::size_t c = 0; c < 14; ++c) {
    const Samples& a = slim.channels[c].values;
    const Samples& b = stored.channels[c].values;
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0)
        << slim.channels[c].name;
  }
}

TEST(MonoHistory, ASingularPredictionSkipsThatStep) {
  NominalState filtered;
  filtered.p = Vec3(1, 2, 3);
  NominalState smoothed;
  smoothed.p = Vec3(2, 2, 3);
  const Mat15 P = Mat15::Identity();
  Mat15 singular = Mat15::Identity();
  singular(4, 4) = 0.0;
  EXPECT_FALSE(smooth_step(filtered, P, P, NominalState{}, singular, smoothed));
  const auto step = smooth_step(filtered, P, P, NominalState{}, P, smoothed);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->p, Vec3(3, 4, 6));  // C = I: the whole difference carried back
}

}  // namespace
}  // namespace vexo::fusion
