#include "analysis/joined_laps.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexo {
namespace {

TEST(JoinedLaps, TimesMapBetweenTheJoinedAxisAndTheSession) {
  const std::vector<JoinSegment> segs = {{0, 10, 0}, {20, 30, 10}};
  EXPECT_DOUBLE_EQ(joined_to_session_time(15, segs), 25);
  EXPECT_DOUBLE_EQ(joined_to_session_time(10, segs), 10);  // the first segment holding it wins
  EXPECT_DOUBLE_EQ(joined_to_session_time(-1, segs), 0);
  EXPECT_DOUBLE_EQ(joined_to_session_time(40, segs), 30);
  EXPECT_DOUBLE_EQ(joined_to_session_time(7.5, {}), 7.5);
  EXPECT_EQ(session_to_joined_time(25, segs), 15);
  EXPECT_EQ(session_to_joined_time(15, segs), std::nullopt);
  for (double t : {0.0, 3.25, 12.0, 19.5}) {
    EXPECT_DOUBLE_EQ(joined_to_session_time(
                         *session_to_joined_time(joined_to_session_time(t, segs), segs), segs),
                     joined_to_session_time(t, segs));
  }
}

}  // namespace
}  // namespace vexo
