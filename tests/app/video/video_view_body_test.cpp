// A view's body between the cursor and the pane: the pane gets the session time of the
// joined laps' cursor, and the time it moves to comes back onto the joined axis, stopping or
// restarting playback at the end; its requests are handed on.

#include "app/video/video_view_body.h"

#include <gtest/gtest.h>

#include "session/video/joined_two_laps.h"

namespace vexo {
namespace {

using testing::joined_two_laps;

struct FakePane {
  double moves_to = kNoTime;  // NaN: leaves the time alone
  VideoPaneAction action = VideoPaneAction::None;
  double seen = kNoTime;
  VideoPaneBody body() {
    return [this](VideoWindow&, const Dataset&, double& t, std::uint64_t) {
      seen = t;
      if (!std::isnan(moves_to)) t = moves_to;
      return action;
    };
  }
};

TEST(VideoViewBody, ThePaneWorksOnSessionTimeAcrossTheJoinedLaps) {
  const struct {
    double cursor;
    bool playing;
    double seen, moves_to;
    std::optional<double> cursor_after;
    bool playing_after;
  } cases[] = {
      {70, false, 310, 320, 80, false},  // scrubbed inside the second lap
      {70, true, 310, 200, 60, true},    // between the laps: the second one's start
      {50, true, 150, 351, 110, false},  // played past the end: stops there
      {110, true, 350, 351, 0, true},    // at the end and playing: starts over
      {-5, false, 100, kNoTime, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const LoadedSession loaded = joined_two_laps();
    VideoWindow window;
    window.playing = c.playing;
    FakePane pane{c.moves_to};
    const VideoViewResult r = video_view_body(window, loaded, c.cursor, 0, pane.body());
    EXPECT_EQ(pane.seen, c.seen) << c.cursor;
    EXPECT_EQ(r.cursor, c.cursor_after) << c.cursor;
    EXPECT_EQ(window.playing, c.playing_after) << c.cursor;
  }
}

TEST(VideoViewBody, RequestsAreHandedOnAndNothingIsDrawnWithoutASession) {
  LoadedSession loaded;
  loaded.session = Dataset{};
  VideoWindow window;
  for (const VideoPaneAction a :
       {VideoPaneAction::None, VideoPaneAction::CloseView, VideoPaneAction::AddView}) {
    FakePane pane{kNoTime, a};
    const VideoViewResult r = video_view_body(window, loaded, 12.0, 3, pane.body());
    EXPECT_EQ(r.action, a);
    EXPECT_EQ(pane.seen, 12.0);  // no joined laps: the cursor as it is
    EXPECT_FALSE(r.cursor);
  }
  loaded.session.reset();
  FakePane pane{5.0, VideoPaneAction::CloseView};
  const VideoViewResult r = video_view_body(window, loaded, 12.0, 3, pane.body());
  EXPECT_TRUE(std::isnan(pane.seen));
  EXPECT_EQ(r.action, VideoPaneAction::None);
  EXPECT_FALSE(r.cursor);
}

}  // namespace
}  // namespace vexo
