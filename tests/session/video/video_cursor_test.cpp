// The cursor crossing the joined laps on its way into the video and back: the two laps
// [100, 160] and [300, 350] laid end to end (joined starts 0 and 60, 110 s in all).

#include "session/video/video_cursor.h"

#include <gtest/gtest.h>

#include <optional>

#include "session/video/joined_two_laps.h"

namespace vexo {
namespace {

using testing::joined_two_laps;

TEST(VideoCursor, TheJoinedCursorReachesTheVideoAsSessionTime) {
  const LoadedSession joined = joined_two_laps();
  const struct {
    double cursor, video;
  } cases[] = {{70, 310}, {-5, 100}, {200, 350}, {0, 100}, {60, 160}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(video_cursor_in(joined, c.cursor), c.video) << c.cursor;
  LoadedSession plain;
  plain.session = Dataset{};
  EXPECT_EQ(video_cursor_in(plain, 70), 70);
}

TEST(VideoCursor, TheVideoMovesTheCursorBackOntoTheJoinedLaps) {
  const struct {
    double cursor;
    bool playing;
    double returned;
    std::optional<double> after;
    bool playing_after;
  } cases[] = {
      {10, true, 200, 60, true},      // between the laps: the next one's start
      {10, true, 320, 80, true},      // inside the second lap
      {10, true, 90, 0, true},        // before the first lap
      {50, true, 351, 110, false},    // past the end: stops there
      {110, true, 351, 0, true},      // already at the end and playing: starts over
      {110, false, 351, 110, false},  // at the end but paused: stays
  };
  for (const auto& c : cases) {
    const LoadedSession joined = joined_two_laps();
    bool playing = c.playing;
    const double given = video_cursor_in(joined, c.cursor);
    EXPECT_EQ(video_cursor_back(joined, c.cursor, given, c.returned, playing), c.after)
        << c.cursor << " → " << c.returned;
    EXPECT_EQ(playing, c.playing_after) << c.cursor << " → " << c.returned;
  }
}

TEST(VideoCursor, ATimeThatBarelyMovedLeavesTheCursorAlone) {
  for (const bool joined : {false, true}) {
    LoadedSession loaded = joined ? joined_two_laps() : LoadedSession{};
    bool playing = true;
    const double given = video_cursor_in(loaded, 70);
    EXPECT_EQ(video_cursor_back(loaded, 70, given, given + 5e-10, playing), std::nullopt);
    EXPECT_TRUE(playing);
  }
  LoadedSession plain;
  bool playing = true;
  EXPECT_EQ(video_cursor_back(plain, 70, 70, 42.5, playing), 42.5);
}

}  // namespace
}  // namespace vexo
