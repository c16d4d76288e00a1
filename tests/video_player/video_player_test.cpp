/*
 * Checks how video_player_update chooses the shown frame set, measures speed and latency and
 * decides when to seek, then the track mask, the RGBA conversion and the release of a player. The
 * update tests put frame sets into the rig's channel or straight into the ring, call update with a
 * requested time and a clock reading in seconds after t0, and read back the player's fields and
 * the seeks sent. A new rig has the opening's seek in flight as generation 0, so tests that want a
 * player at rest call settle first. Each seek sent raises the generation by one, and frames
 * stamped with an older one are dropped.
 */
#include "video_player/video_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "player_rig.h"

namespace vexo {
namespace {

using testing::frame_set_at;
using testing::make_player_rig;
using testing::PlayerRig;

// No seek in flight, `shown` on display, nothing buffered.
void settle(VideoPlayer& p, std::optional<double> shown) {
  // A new rig is still waiting for the opening's seek. Left in place, that seek would decide
  // whether the next update seeks, instead of the shown and buffered sets the test has arranged.
  p.inflight_seek.reset();
  p.seek_sent_at.reset();
  // While the player catches up with a seek, passed-over frames are not counted. Clearing this
  // lets a test see skipped_frames rise.
  p.catching_up = false;
  p.current.reset();
  if (shown) p.current = frame_set_at(*shown);
}

TEST(VideoPlayerUpdate, RequestedTimeIsClampedToTheVideo) {
  struct Case {
    double duration, t, expected;
  } cases[] = {
      {60, -3, 0},
      {60, 70, 60},
      {60, 12.5, 12.5},
      // An unknown duration bounds nothing above.
      {0, 100, 100},
      {0, -1, 0},
      {-2, 45, 45},
  };
  // A duration of zero or below counts as unknown: 45 s stays 45 s with a duration of -2, while a
  // negative time still becomes 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "duration " << c.duration << " t " << c.t);
    auto rig = make_player_rig(c.duration);
    rig.update(c.t, 0);
    EXPECT_DOUBLE_EQ(rig.player.last_time, c.expected);
  }
}

// A seek at or past the last frame's start decodes nothing, and the picture would wait for
// ever: a time past the end shows the last frame.
TEST(VideoPlayerUpdate, SeekTargetStaysOnTheVideosFramesAndBelowOnlyWhenUnknown) {
  // The rig plays at 30 frames per second, so the last frame of a 60 s video starts at 60 - 1/30,
  // about 59.967. A request for 59.99 lies past that and is pulled back, while 59.9 lies before it
  // and is kept.
  struct Case {
    double duration, t, target;
  } cases[] = {{60, 70, 60 - 1.0 / 30},
               {60, 59.99, 60 - 1.0 / 30},
               {60, 59.9, 59.9},
               {0, 100, 100},
               {60, -5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "duration " << c.duration << " t " << c.t);
    // The player opens at 30 s, far enough from every case that the opening's seek cannot serve it
    // and exactly one new seek must go out.
    auto rig = make_player_rig(c.duration, 30);
    rig.update(c.t, 0);
    const auto seeks = rig.seeks();
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(seeks[0].time_s, c.target);
  }
}

TEST(VideoPlayerUpdate, AdvancesThroughTheRingToTheRequestedTime) {
  // The ring holds 1.0, 2.0 and 3.0. For t = 2.5 the newest set not after t is 2.0: it leaves the
  // ring to be shown, 1.0 is passed over and counts as skipped, and 3.0 is left.
  struct Case {
    double t;
    bool had_current;
    double shown;
    std::size_t left;
    std::uint64_t skipped;
  } cases[] = {
      {2.0, false, 2.0, 1, 1},  // a set exactly at t is shown
      {2.5, false, 2.0, 1, 1},  {9.0, false, 3.0, 0, 2},
      {0.97, false, 1.0, 2, 0},  // nothing shown yet: the oldest set, though after t
      {0.97, true, 0.2, 3, 0},   // something shown: it stays until t reaches the ring
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t);
    auto rig = make_player_rig(60);
    settle(rig.player, c.had_current ? std::optional(0.2) : std::nullopt);
    for (double s : {1.0, 2.0, 3.0}) rig.player.ring.push_back(frame_set_at(s));
    rig.update(c.t, 0);
    ASSERT_TRUE(rig.player.current);
    EXPECT_DOUBLE_EQ(rig.player.current->time_s, c.shown);
    EXPECT_EQ(rig.player.ring.size(), c.left);
    EXPECT_EQ(rig.player.skipped_frames, c.skipped);
  }
}

// A drag on the timeline passed over whole buffers and read as hundreds of dropped frames:
// only playback that falls behind drops frames.
TEST(VideoPlayerUpdate, OnlyPlaybackCountsTheFramesItPassesOver) {
  // The ring holds 10.0 to 10.7 in steps of 0.1. Going to 10.3 passes over 10.0, 10.1 and 10.2,
  // which makes the 3 for playback. The set at 9.9 was shown, so it does not count.
  struct Case {
    const char* what;
    TimeStep step;
    std::uint64_t skipped;
  } cases[] = {
      {"playback fell behind", TimeStep::Playback, 3},
      {"moved there", TimeStep::Seek, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto rig = make_player_rig(60);
    settle(rig.player, 9.9);
    for (int i = 0; i < 8; ++i) rig.player.ring.push_back(frame_set_at(10.0 + 0.1 * i));
    rig.update(10.3, 0, c.step);
    ASSERT_TRUE(rig.player.current);
    EXPECT_DOUBLE_EQ(rig.player.current->time_s, 10.3);
    EXPECT_EQ(rig.player.skipped_frames, c.skipped);
  }
}

TEST(VideoPlayerUpdate, TheFramesASeekCatchesUpWithAreNotDropped) {
  auto rig = make_player_rig(60, 5.0);
  // The opening is a seek to the start: playback moved on while the decoder started.
  for (double s : {5.0, 5.1, 5.2}) ASSERT_TRUE(rig.send(s, 0));
  // All three sets carry generation 0, the opening's. The sets at 5.0 and 5.1 are passed over on
  // the way to 5.2 without being counted.
  rig.update(5.2, 0.0);
  EXPECT_EQ(rig.player.skipped_frames, 0u);

  // Dragged far away: a seek goes out, and its first frames arrive behind the playing time.
  rig.update(30.0, 0.02, TimeStep::Seek);
  ASSERT_EQ(rig.seeks().size(), 1u);
  // The generation is read after the update that sent the seek. Frames stamped with the earlier 0
  // would be dropped and nothing would be shown at 30.3.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(rig.send(30.0 + 0.1 * i, rig.player.generation));
  // The request is 0.3 s past the seek's target, too little for a further seek. The sets at 30.0,
  // 30.1 and 30.2 are passed over while catching up, and 30.4 and 30.5 stay in the ring.
  rig.update(30.3, 0.04);
  ASSERT_TRUE(rig.player.current);
  EXPECT_DOUBLE_EQ(rig.player.current->time_s, 30.3);
  EXPECT_EQ(rig.player.skipped_frames, 0u);

  // Caught up: playback passing over frames drops them again.
  rig.update(30.5, 0.06);
  EXPECT_DOUBLE_EQ(rig.player.current->time_s, 30.5);
  EXPECT_EQ(rig.player.skipped_frames, 1u);
}

TEST(VideoPlayerUpdate, SpeedFollowsTheRequestedTime) {
  auto rig = make_player_rig(60);
  // The first update has no earlier one to compare with, so it gives no sample. Each later sample
  // moves the speed a fifth of the way: at a true speed of 1 it goes from 0 to 0.2, then to 0.2 +
  // 0.2 × 0.8 = 0.36.
  rig.update(10.00, 0.00);
  EXPECT_DOUBLE_EQ(rig.player.speed, 0.0);
  rig.update(10.02, 0.02);
  EXPECT_NEAR(rig.player.speed, 0.2, 1e-9);
  rig.update(10.04, 0.04);
  EXPECT_NEAR(rig.player.speed, 0.36, 1e-9);
}

TEST(VideoPlayerUpdate, SpeedSamplesOutsideTheirWindowAreDropped) {
  // The implied speed is step / dt, and an accepted sample shows up as a fifth of it: 2.0 / 0.25 =
  // 8 gives 1.6. The two speed limits themselves are accepted, while a gap of exactly 0.5 s is
  // not. The steps at the limits are exact in binary, so rounding cannot push them over.
  struct Case {
    const char* why;
    double dt, step, speed;
  } cases[] = {
      {"a regular sample", 0.02, 0.02, 0.2},
      {"updates 0.6 s apart", 0.6, 0.6, 0},
      {"exactly 0.5 s apart", 0.5, 0.5, 0},
      {"under a millisecond apart", 0.0005, 0.0005, 0},
      {"an implied speed above 8", 0.02, 0.2, 0},
      {"an implied speed of exactly 8", 0.25, 2.0, 1.6},
      {"an implied speed below -0.5", 0.02, -0.02, 0},
      {"an implied speed of exactly -0.5", 0.25, -0.125, -0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto rig = make_player_rig(60);
    rig.update(10, 0);
    rig.update(10 + c.step, c.dt);
    EXPECT_NEAR(rig.player.speed, c.speed, 1e-9);
  }
}

TEST(VideoPlayerUpdate, AFullRingTakesNoMessage) {
  auto rig = make_player_rig(60);
  settle(rig.player, 10.0);
  // The eight sets all lie after the requested 10.0, so none leaves the ring during the update and
  // no room appears for the waiting message.
  for (int i = 1; i <= 8; ++i) rig.player.ring.push_back(frame_set_at(10 + 0.1 * i));
  ASSERT_TRUE(rig.send(10.9, 0));
  rig.update(10.0, 0);
  EXPECT_EQ(rig.player.ring.size(), 8u);
  // The message must still be in the channel: taking it with a full ring would mean losing it or
  // going past the limit.
  EXPECT_TRUE(rig.player.frames_rx.try_receive().value) << "the message was taken";
}

TEST(VideoPlayerUpdate, TakesMessagesUntilTheRingHoldsEight) {
  auto rig = make_player_rig(60);
  settle(rig.player, 10.0);
  for (int i = 1; i <= 6; ++i) rig.player.ring.push_back(frame_set_at(10 + 0.1 * i));
  for (int i = 7; i <= 9; ++i) ASSERT_TRUE(rig.send(10 + 0.1 * i, 0));
  // Two places are free, so the sets at 10.7 and 10.8 are taken and the one at 10.9 waits in the
  // channel.
  rig.update(10.0, 0);
  EXPECT_EQ(rig.player.ring.size(), 8u);
  const auto left = rig.player.frames_rx.try_receive();
  ASSERT_TRUE(left.value);
  EXPECT_DOUBLE_EQ(left.value->frames[0].time_s, 10.9);
}

TEST(VideoPlayerUpdate, FramesOfAnEarlierSeekAreDropped) {
  auto rig = make_player_rig(60);
  rig.update(20, 0);  // seeks: generation 1
  ASSERT_EQ(rig.seeks().size(), 1u);
  ASSERT_EQ(rig.player.generation, 1u);
  // A late frame of the opening's seek, sent before the decoder could know of generation 1. It
  // must neither be shown nor end the seek in flight, or the picture would jump to 0 s.
  ASSERT_TRUE(rig.send(0.0, 0));
  rig.update(20, 0.1);
  EXPECT_TRUE(rig.player.ring.empty());
  EXPECT_FALSE(rig.player.current);
  EXPECT_TRUE(rig.player.inflight_seek);
  EXPECT_TRUE(rig.player.seek_sent_at);

  // The matching generation is what ends the seek: the frame is shown and both seek fields are
  // cleared in the same update.
  ASSERT_TRUE(rig.send(20.0, 1));
  rig.update(20, 0.2);
  ASSERT_TRUE(rig.player.current);
  EXPECT_DOUBLE_EQ(rig.player.current->time_s, 20.0);
  EXPECT_FALSE(rig.player.inflight_seek);
  EXPECT_FALSE(rig.player.seek_sent_at);
}

TEST(VideoPlayerUpdate, FirstFramesOfASeekMeasureItsLatency) {
  // The new latency is 0.5 plus half the wait: 0.4 gives 0.7 and 3.0 gives 2.0. A wait of 30 s is
  // cut to 10 first, which gives 5.5.
  struct Case {
    double waited, latency;
  } cases[] = {{0.4, 0.7}, {3.0, 2.0}, {30.0, 5.5}};  // a wait counts for at most 10 s
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "waited " << c.waited);
    auto rig = make_player_rig(60);  // the opening's seek counts from t0
    ASSERT_TRUE(rig.send(0.0, 0));
    rig.update(0, c.waited);
    EXPECT_NEAR(rig.player.latency_s, c.latency, 1e-9);
    // A second set of the same seek gives no second sample.
    ASSERT_TRUE(rig.send(0.1, 0));
    rig.update(0, c.waited + 0.01);
    EXPECT_NEAR(rig.player.latency_s, c.latency, 1e-9);
  }
}

TEST(VideoPlayerUpdate, WhenToSeek) {
  // Stepping back is tolerated up to 0.05 s when paused and up to 5 s when playing, while going
  // ahead is tolerated up to 2.5 s past the newest set, buffered or shown. With a seek in flight
  // the distance is taken from where playback should be by now: 10 + 1 s × 1.0 = 11, so 13.4 is
  // 2.4 away and waits, while 13.6 and 8.4 are 2.6 away and seek again.
  struct Case {
    const char* why;
    double speed;
    std::optional<double> shown;
    std::optional<double> buffered;  // newest ring entry
    bool in_flight;                  // from 10 s, sent 1 s ago at the given speed
    double t;
    bool seeks;
  } cases[] = {
      {"paused, a small step back", 0, 12.00, {}, false, 11.96, false},
      {"paused, a step back past 0.05 s", 0, 12.00, {}, false, 11.94, true},
      {"playing, 4.5 s back", 1.0, 12.00, {}, false, 7.5, false},
      {"playing, 5.1 s back", 1.0, 12.00, {}, false, 6.9, true},
      {"just within 2.5 s of the buffer", 0, 12.0, 14.0, false, 16.4, false},
      {"past 2.5 s of the buffer", 0, 12.0, 14.0, false, 16.6, true},
      {"past 2.5 s of the shown set", 0, 12.0, {}, false, 14.6, true},
      {"nothing shown or buffered", 0, {}, {}, false, 3.0, true},
      {"in flight, near its expected place", 1.0, {}, {}, true, 13.4, false},
      {"in flight, drifted from it", 1.0, {}, {}, true, 13.6, true},
      {"in flight, drifted backwards", 1.0, {}, {}, true, 8.4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto rig = make_player_rig(60);
    VideoPlayer& p = rig.player;
    settle(p, c.shown);
    if (c.buffered) p.ring.push_back(frame_set_at(*c.buffered));
    // The first update takes no speed sample, so the speed set here is the one the decision uses.
    p.speed = c.speed;
    if (c.in_flight) {
      p.inflight_seek = 10.0;
      p.seek_sent_at = rig.at(-1.0);
      p.seek_from_time = 10.0;
      p.seek_from_speed = c.speed;
    }
    rig.update(c.t, 0);
    EXPECT_EQ(rig.seeks().size(), c.seeks ? 1u : 0u);
  }
}

TEST(VideoPlayerUpdate, APausedTimeBeforeAFullBufferAfterItSeeks) {
  // A seek aimed ahead while playing answers after the stop: its frames fill the buffer past
  // the time, and the shown set is far behind. Nothing would ever come to the time.
  const struct {
    const char* why;
    double speed;
    double t;
    std::size_t buffered;
    bool seeks;
  } cases[] = {
      {"paused, full buffer past the time", 0, 13.0, kRingCapacity, true},
      {"playing towards the buffer", 1.0, 13.0, kRingCapacity, false},
      {"paused on the shown set", 0, 12.03, kRingCapacity, false},
      {"room left for what the decoder brings", 0, 13.0, kRingCapacity - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto rig = make_player_rig(60);
    settle(rig.player, 12.0);
    // The buffer starts at 14.0, after the requested 13.0. At full capacity the player takes no
    // more messages, so a paused time there can only be reached by a new seek. One free place is
    // enough to keep waiting, and playback will reach 14.0 by itself.
    for (std::size_t i = 0; i < c.buffered; ++i) {
      rig.player.ring.push_back(frame_set_at(14.0 + static_cast<double>(i) / 30.0));
    }
    rig.player.speed = c.speed;
    rig.update(c.t, 0);
    EXPECT_EQ(rig.seeks().size(), c.seeks ? 1u : 0u);
  }
}

TEST(VideoPlayerUpdate, PlayingSeeksAimAheadByTheLatency) {
  // At speed 1 a latency of 1 s puts the target 1.2 s ahead. A latency of 5 s is held to 4 s, and
  // with a duration of 31 s the end wins: 31 - 1/30, about 30.967, instead of 34. A speed of 0.1
  // still counts as paused.
  struct Case {
    double speed, latency, duration, target;
  } cases[] = {
      {1.0, 1.0, 60, 31.2},
      {1.0, 5.0, 60, 34.0},             // at most 4 s ahead
      {1.0, 5.0, 31, 31.0 - 1.0 / 30},  // never past the last frame
      {1.0, 5.0, 0, 34.0},              // unknown duration: no end to stop at
      {0.1, 5.0, 60, 30.0},             // paused: no look-ahead
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "speed " << c.speed << " latency " << c.latency << " duration " << c.duration);
    auto rig = make_player_rig(c.duration);
    settle(rig.player, std::nullopt);
    rig.player.speed = c.speed;
    rig.player.latency_s = c.latency;
    rig.update(30, 0);
    const auto seeks = rig.seeks();
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_NEAR(seeks[0].time_s, c.target, 1e-9);
    // The speed at the time of sending is kept with the seek, because later updates use it to work
    // out where playback should be while the answer is awaited.
    EXPECT_NEAR(rig.player.seek_from_speed, std::max(c.speed, 0.0), 1e-9);
  }
}

TEST(VideoPlayerUpdate, SeeksAreSpacedBy140Milliseconds) {
  auto rig = make_player_rig(60);
  settle(rig.player, std::nullopt);
  rig.update(20, 0);
  auto first = rig.seeks();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].generation, 1u);
  rig.player.ring.push_back(frame_set_at(20.5));  // dropped by the next seek

  // The drift asks for a new seek, but only 50 ms have passed since the last one. The wish is kept
  // in pending_seek, so it is not lost when the request then stops changing.
  rig.update(40, 0.05);  // drifted 20 s from the seek in flight
  EXPECT_TRUE(rig.seeks().empty());
  EXPECT_TRUE(rig.player.pending_seek);
  rig.update(50, 0.139);
  EXPECT_TRUE(rig.seeks().empty());

  // The delayed seek goes to 50, the latest time asked for, and not to the 40 that was first put
  // off. The limit is inclusive: 139 ms is too early and 140 ms is enough.
  rig.update(50, 0.140);
  const auto second = rig.seeks();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_DOUBLE_EQ(second[0].time_s, 50);
  EXPECT_EQ(second[0].generation, 2u);
  EXPECT_FALSE(rig.player.pending_seek);
  EXPECT_TRUE(rig.player.ring.empty());
  EXPECT_DOUBLE_EQ(*rig.player.inflight_seek, 50);
}

TEST(VideoPlayerUpdate, ASeekKeepsTheShownSetAndSurvivesAnEndedThread) {
  auto rig = make_player_rig(60);
  settle(rig.player, 5.0);
  rig.commands_rx = make_channel<SeekCommand>().second;  // the thread is gone
  // The command channel has no receiver any more, so the send cannot succeed. The update must
  // carry on as usual: the generation still rises and the old picture stays up.
  rig.update(30, 0);
  EXPECT_EQ(rig.player.generation, 1u);
  ASSERT_TRUE(rig.player.current);
  EXPECT_DOUBLE_EQ(rig.player.current->time_s, 5.0);
}

TEST(SetTrackMask, ChoosesTheDecodedTracks) {
  // With neither flag set all tracks are decoded, since an empty choice would leave nothing to
  // show. The flags speak for the first two tracks only, so with three tracks and just the second
  // flag set, the third is off.
  struct Case {
    std::size_t tracks;
    bool first, second;
    std::vector<bool> mask;
  } cases[] = {
      {2, true, false, {true, false}}, {2, false, true, {false, true}},
      {2, false, false, {true, true}}, {2, true, true, {true, true}},
      {1, false, true, {true}},  // the second flag means nothing to one track
      {1, true, true, {true}},         {3, false, true, {false, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tracks << " tracks " << c.first << c.second);
    auto rig = make_player_rig(60, 0, c.tracks);
    set_track_mask(rig.player, c.first, c.second, rig.at(0));
    EXPECT_EQ(rig.player.track_mask, c.mask);
  }
}

TEST(SetTrackMask, AChangeReseeksAtOnceAndARepeatDoesNothing) {
  auto rig = make_player_rig(60, 0, 2);
  settle(rig.player, std::nullopt);
  rig.update(12, 0);
  ASSERT_EQ(rig.seeks().size(), 1u);
  ASSERT_TRUE(rig.send(12.0, 1, 2));
  // The frame answers the seek, so a set at 12.0 is on display and nothing is in flight when the
  // mask changes.
  rig.update(12, 0.005);
  ASSERT_TRUE(rig.player.current);

  // Clearing the time of the last seek lifts the 140 ms spacing. That is why the update at 10 ms
  // can already send the new seek, which carries the new mask and is aimed at the same picture.
  set_track_mask(rig.player, true, false, rig.at(0.01));
  EXPECT_FALSE(rig.player.inflight_seek);
  EXPECT_FALSE(rig.player.seek_sent_at);
  rig.update(12, 0.01);  // 10 ms after the last seek
  const auto seeks = rig.seeks();
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_DOUBLE_EQ(seeks[0].time_s, 12.0);
  EXPECT_EQ(seeks[0].track_mask, (std::vector<bool>{true, false}));
  EXPECT_EQ(seeks[0].generation, 2u);

  // Callers may set the same mask again and again. Treating a repeat as a change would cancel the
  // seek in flight each time, and the picture might never arrive.
  set_track_mask(rig.player, true, false, rig.at(0.02));
  EXPECT_FALSE(rig.player.pending_seek);
  EXPECT_TRUE(rig.player.inflight_seek) << "a repeat cancelled the seek in flight";
}

TEST(SetTrackMask, WithNothingShownReseeksToTheStart) {
  auto rig = make_player_rig(60, 0, 2);
  set_track_mask(rig.player, false, true, rig.at(0));
  // The seek is queued by set_track_mask itself, before any update has run. There is no shown set
  // to take a time from, so it is 0.
  ASSERT_TRUE(rig.player.pending_seek);
  EXPECT_DOUBLE_EQ(*rig.player.pending_seek, 0.0);
}

TEST(DecoderStatus, IsACopyOfTheSharedStatus) {
  // A null pointer is accepted and reads as a status without an error.
  EXPECT_FALSE(decoder_status(nullptr).error);
  auto shared = std::make_shared<kelo::video::SharedDecoderStatus>();
  shared->status.error = "boom";
  shared->status.backend_label = "processeur";
  shared->status.decoding = true;
  const auto copy = decoder_status(shared);
  // Changing the shared status after the copy was taken must not reach the copy, which still holds
  // "boom" below.
  shared->status.error.reset();
  EXPECT_EQ(copy.error, "boom");
  EXPECT_EQ(copy.backend_label, "processeur");
  EXPECT_TRUE(copy.decoding);
}

// The byte count is not checked against the size, so tests can build frames that are too short on
// purpose.
kelo::video::Nv12Frame nv12(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> bytes) {
  kelo::video::Nv12Frame f;
  f.width = w;
  f.height = h;
  f.data = kelo::video::FrameBytes::copy_of(bytes);
  return f;
}

// Filled with push_back because a braced initialiser list would copy the frame instead of moving
// it.
std::vector<kelo::video::Nv12Frame> one(kelo::video::Nv12Frame f) {
  std::vector<kelo::video::Nv12Frame> v;
  v.push_back(std::move(f));
  return v;
}

TEST(CurrentFrameRgba, ConvertsBt709FullRange) {
  // The chroma values are taken as distances from 128. For {235, 255, 0} they are 127 and -128:
  // red is 235 - 1.5748 × 128 = 33.4, which rounds to 33, while green (about 271) and blue (about
  // 471) are cut to 255.
  struct Case {
    std::uint8_t y, u, v;
    std::array<std::uint8_t, 3> rgb;
  } cases[] = {
      {128, 128, 128, {128, 128, 128}},
      {128, 128, 255, {255, 69, 128}},  // R clamped, G rounded from 68.55
      {128, 0, 128, {128, 152, 0}},
      {16, 128, 128, {16, 16, 16}},  // no luma offset
      {235, 255, 0, {33, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.y) << "," << int(c.u) << "," << int(c.v));
    // A 2 x 2 picture is four luma bytes and one chroma pair shared by all four pixels, so they
    // must all come out in the same colour.
    const auto image = current_frame_rgba(one(nv12(2, 2, {c.y, c.y, c.y, c.y, c.u, c.v})));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixels.size(), 16u);
    for (int px = 0; px < 4; ++px) {
      EXPECT_EQ(image->pixels[px * 4 + 0], c.rgb[0]);
      EXPECT_EQ(image->pixels[px * 4 + 1], c.rgb[1]);
      EXPECT_EQ(image->pixels[px * 4 + 2], c.rgb[2]);
      EXPECT_EQ(image->pixels[px * 4 + 3], 255);
    }
  }
}

TEST(CurrentFrameRgba, OddSizesReadRoundedUpChromaRows) {
  // 3 x 3: luma 9 bytes, then 2 chroma rows of 4 bytes. Only the last pair (row 1, columns
  // 2-3) is red.
  std::vector<std::uint8_t> bytes(9, 100);
  for (int i = 0; i < 8; ++i) bytes.push_back(128);
  // Chroma starts at byte 9, its second row at 13 and that row's second pair at 15, so byte 16 is
  // the V of that pair. 228 is 100 above neutral, and 100 + 157.48 is cut to a red of 255.
  bytes[16] = 228;
  const auto image = current_frame_rgba(one(nv12(3, 3, bytes)));
  ASSERT_TRUE(image);
  auto red = [&](int r, int c) { return image->pixels[(r * 3 + c) * 4]; };
  // Halving row and column gives the chroma pair: (2, 2) reads pair (1, 1), the red one. Row 1
  // still halves to chroma row 0, so (1, 2) stays at 100, as do the pixels to the left and above.
  EXPECT_EQ(red(2, 2), 255);
  EXPECT_EQ(red(2, 0), 100);
  EXPECT_EQ(red(0, 2), 100);
  EXPECT_EQ(red(1, 2), 100);
}

TEST(CurrentFrameRgba, ShortOrMissingFrames) {
  // Five bytes where a 2 x 2 picture needs six. The result keeps the size and is opaque white,
  // unlike a missing or 0 x 0 frame, which gives no image at all.
  const auto shorted = current_frame_rgba(one(nv12(2, 2, {128, 128, 128, 128, 128})));
  ASSERT_TRUE(shorted);
  EXPECT_EQ(shorted->width, 2u);
  EXPECT_EQ(shorted->height, 2u);
  EXPECT_EQ(shorted->pixels, std::vector<std::uint8_t>(16, 255));

  EXPECT_FALSE(current_frame_rgba({}));
  EXPECT_FALSE(current_frame_rgba(one(nv12(0, 0, {}))));  // an undecoded track's placeholder
}

// A picture whose rows tell where they went: luma = 2 × row, neutral chroma.
kelo::video::Nv12Frame row_numbered(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> bytes;
  // 2 × r fits in a byte up to row 127, which bounds the heights this helper can number. The
  // tallest picture used here has 101 rows and ends at 200.
  for (std::uint32_t r = 0; r < h; ++r) bytes.insert(bytes.end(), w, std::uint8_t(2 * r));
  // The luma rows are already in place, so the resize adds just the chroma plane, and 128 in both
  // channels leaves the picture grey.
  bytes.resize(kelo::video::nv12_frame_bytes(w, h), 128);
  return nv12(w, h, bytes);
}

TEST(CurrentFrameRgbaInto, ReusesTheImageAcrossSizesAndShortFrames) {
  RgbaImage image;
  // Tall enough for the rows to be shared between several workers.
  struct Case {
    std::uint32_t w, h;
  } sizes[] = {{6, 101}, {3, 17}, {6, 101}};
  // Large, small, then large again on one image: the buffer has to shrink and grow, and rows left
  // over from an earlier size would show up as wrong values. The odd heights and the width of 3
  // also cover the rounded-up chroma.
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
    ASSERT_TRUE(current_frame_rgba_into(one(row_numbered(size.w, size.h)), image));
    ASSERT_EQ(image.width, size.w);
    ASSERT_EQ(image.height, size.h);
    ASSERT_EQ(image.pixels.size(), std::size_t{size.w} * size.h * 4);
    for (std::uint32_t r = 0; r < size.h; ++r) {
      for (std::uint32_t c = 0; c < size.w; ++c) {
        const std::uint8_t* px = &image.pixels[(std::size_t{r} * size.w + c) * 4];
        ASSERT_EQ(px[0], 2 * r) << r << "," << c;
        ASSERT_EQ(px[1], 2 * r);
        ASSERT_EQ(px[2], 2 * r);
        ASSERT_EQ(px[3], 255);
      }
    }
    // The one-shot form gives the same picture.
    EXPECT_EQ(current_frame_rgba(one(row_numbered(size.w, size.h)))->pixels, image.pixels);
  }

  // A short frame after a real one leaves no trace of the earlier picture.
  ASSERT_TRUE(current_frame_rgba_into(one(nv12(2, 2, {1, 2, 3})), image));
  EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(16, 255));
  EXPECT_FALSE(current_frame_rgba_into({}, image));
  EXPECT_FALSE(current_frame_rgba_into(one(nv12(0, 0, {})), image));
}

// The colour maths pixel by pixel, as the conversion defines it.
std::array<std::uint8_t, 3> bt709_full_range(std::uint8_t luma, std::uint8_t cb, std::uint8_t cr) {
  const auto to_byte = [](float value) {
    // The way to 0..1 and back is kept because the test below compares for exact equality. Float
    // rounding depends on the order of the steps, so a change in the conversion's arithmetic has
    // to be followed here.
    const float unit = std::clamp(value / 255.0f, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::clamp(std::round(unit * 255.0f), 0.0f, 255.0f));
  };
  const float y = luma;
  const float u = static_cast<float>(cb) - 128.0f;
  const float v = static_cast<float>(cr) - 128.0f;
  return {to_byte(y + 1.5748f * v), to_byte(y - 0.1873f * u - 0.4681f * v),
          to_byte(y + 1.8556f * u)};
}

TEST(CurrentFrameRgbaInto, EveryLumaAndChromaGivesTheOnePixelResult) {
  // 512 x 512: chroma pair (c/2, r/2) holds u = c/2, v = r/2, so every (u, v) appears once;
  // over 64 pictures the four pixels of each pair take all 256 luma values.
  constexpr std::uint32_t kSide = 512;
  RgbaImage image;
  std::vector<std::uint8_t> bytes(kelo::video::nv12_frame_bytes(kSide, kSide));
  for (std::uint32_t r = 0; r < kSide / 2; ++r) {
    for (std::uint32_t c = 0; c < kSide / 2; ++c) {
      // The chroma plane follows the 512 × 512 luma bytes. Its rows are also 512 bytes long, with
      // U at the even and V at the odd places.
      bytes[kSide * kSide + r * kSide + 2 * c] = static_cast<std::uint8_t>(c);
      bytes[kSide * kSide + r * kSide + 2 * c + 1] = static_cast<std::uint8_t>(r);
    }
  }
  // Mismatches are counted rather than asserted one by one, since the loops compare 64 × 512 × 512
  // = 16,777,216 pixels and a systematic error would flood the output.
  std::size_t wrong = 0;
  for (std::uint32_t k = 0; k < 64; ++k) {
    // Within a 2 x 2 block, c + 2r adds 0, 1, 2 and 3 to the block's base value, and 4k moves that
    // group on by four per picture. After 64 pictures, with the byte wrapping at 256, each chroma
    // pair has met every luma value once.
    for (std::uint32_t r = 0; r < kSide; ++r)
      for (std::uint32_t c = 0; c < kSide; ++c)
        bytes[r * kSide + c] = static_cast<std::uint8_t>(c + 2 * r + 4 * k);
    ASSERT_TRUE(current_frame_rgba_into(one(nv12(kSide, kSide, bytes)), image));
    for (std::uint32_t r = 0; r < kSide; ++r) {
      for (std::uint32_t c = 0; c < kSide; ++c) {
        const auto want = bt709_full_range(bytes[r * kSide + c], static_cast<std::uint8_t>(c / 2),
                                           static_cast<std::uint8_t>(r / 2));
        const std::uint8_t* px = &image.pixels[(std::size_t{r} * kSide + c) * 4];
        if (px[0] != want[0] || px[1] != want[1] || px[2] != want[2] || px[3] != 255) ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(VideoPlayerRelease, SendsStopAndUnblocksTheDecoder) {
  auto rig = make_player_rig(60);
  std::atomic<bool> sender_done{false};
  std::jthread decoder([&, tx = std::move(rig.frames_tx)]() mutable {
    // Twelve messages are more than the channel holds, and nobody receives them. The ninth send
    // can therefore return only when the receiving end goes away with the player.
    for (int i = 0; i < 12; ++i) {
      FrameMessage m;
      if (!tx.send(std::move(m))) break;  // blocks once the channel holds 8
    }
    sender_done = true;
  });
  { VideoPlayer gone = std::move(rig.player); }
  // If releasing the player left the channel open, the sender would stay blocked and this join
  // would hang. After it, sender_done can be read with its final value.
  decoder.join();
  EXPECT_TRUE(sender_done);
  // Other commands may come before the Stop, so the whole channel is read and the flag stays set
  // once a Stop is seen.
  bool stopped = false;
  while (auto got = rig.commands_rx.try_receive().value)
    stopped = stopped || std::holds_alternative<Stop>(*got);
  EXPECT_TRUE(stopped);
}

TEST(VideoPlayerRelease, TheDecodingThreadEndsOnItsOwnOnStop) {
  auto rig = make_player_rig(60);
  std::atomic<bool> saw_stop{false};
  // The thread takes over the receiving end of the commands and ignores its stop token, so it can
  // only end through a Stop message or a closed channel.
  rig.player.decoding_thread = RetiringThread(
      std::jthread([&saw_stop, rx = std::move(rig.commands_rx)](const std::stop_token&) mutable {
        for (;;) {
          auto got = rx.try_receive();
          if (got.value && std::holds_alternative<Stop>(*got.value)) {
            saw_stop = true;
            return;
          }
          // A channel closed without a Stop also ends the loop. The test then fails on saw_stop
          // instead of spinning for ever.
          if (got.closed) return;
          std::this_thread::yield();
        }
      }));
  { VideoPlayer gone = std::move(rig.player); }
  // The thread writes to saw_stop, a local of this test, so it must be joined before the flag is
  // read and before the test returns.
  join_retired_threads();
  EXPECT_TRUE(saw_stop);
}

TEST(VideoPlayerRelease, ReplacingAPlayerReleasesTheOldOne) {
  auto old_rig = make_player_rig(60);
  auto new_rig = make_player_rig(30);
  // Move assignment has to release the player it overwrites just as destruction does: the old
  // decoder gets its Stop, and the new player's channels move over untouched.
  old_rig.player = std::move(new_rig.player);
  EXPECT_DOUBLE_EQ(old_rig.player.duration_s, 30);
  bool stopped = false;
  while (auto got = old_rig.commands_rx.try_receive().value)
    stopped = stopped || std::holds_alternative<Stop>(*got);
  EXPECT_TRUE(stopped);
  // The moved-from player must not send a Stop on the channel it gave away, or the decoder of the
  // player now in use would end.
  EXPECT_FALSE(new_rig.commands_rx.try_receive().value) << "the new player was stopped";
}

}  // namespace
}  // namespace vexo
