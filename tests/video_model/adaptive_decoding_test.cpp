/*
 * These tests drive the easing of playback quality on a bare VideoWindow: a rig player is moved
 * in, the frame on screen is set by hand, and the rule under test is called with chosen instants,
 * so nothing has to wait. Results are read back from the window's own fields, which also carry the
 * measuring state from one call to the next, so the order of the calls matters. The speed checks
 * start, keep or undo a step, the cap functions move the decode size within a quality's ceiling,
 * and the stall checks compare places with the pictures they show.
 */
#include "video_model/adaptive_decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "video_player/player_rig.h"

namespace vexo {
namespace {

using testing::frame_set_at;
using testing::make_player_rig;

// The cast truncates to the clock's own tick. The same seconds from the same t0 give the same
// instant, which is why later checks can compare instants with EXPECT_EQ instead of a tolerance.
VideoInstant at(VideoInstant t0, double seconds) {
  return t0 +
         std::chrono::duration_cast<VideoClock::duration>(std::chrono::duration<double>(seconds));
}

// One speed check: the shown pace measured over the last second and the frame on screen.
struct Check {
  // Seconds after the rig's t0, on the wall clock. Three of them must pass between two samples
  // before the pace is judged.
  double now_s;
  // Position in the film, independent of now_s: progress is the difference between two of these,
  // so 2 s of film in 3 s of clock counts as slow.
  double frame_s;
  float shown_fps;
  // What the window holds afterwards.
  bool half_rate;
  // The step still on trial, not the last one taken: a step that proved useful stays in force
  // while this goes back to kNoTrial.
  AdaptStep trial;
  std::uint32_t cap;
  bool adapt_done;
  std::uint32_t downgrades;
  bool eased;
};

// The checks of a scenario run in order on one window, so a row's expectations depend on the rows
// above it and rows cannot be reordered.
struct Scenario {
  const char* name;
  DecodeQuality quality;
  double rate;
  bool half_rate;  // kept from an earlier trial
  std::vector<Check> checks;
};

// A default-constructed step means that nothing is on trial.
constexpr AdaptStep kNoTrial{};
constexpr AdaptStep kHalfRate{AdaptStep::Kind::HalfRate, 0};

TEST(CheckPlaybackSpeed, TriesEasingStepsAndKeepsOnlyThoseThatHelp) {
  // In the first scenario, 20 of 30 fps is a ratio of 0.67, so half rate goes on trial at 3.0 s.
  // At 6.0 s the window shows 10 of the 15 now wanted, again 0.67: no gain, so the step is undone,
  // downgrades returns to 0 and adapt_done is set. The same slow pace at 9.0 s then starts
  // nothing. In the second, 15 of 15 is a ratio of 1, so the trial is kept, and the next good
  // window at 9.0 s gives the full rate back while downgrades stays at 1.
  const Scenario scenarios[] = {
      {"20 of 30 fps: half rate, which does not help, then no more trials",
       DecodeQuality::Auto,
       1.0,
       false,
       {
           {0.0, 10.0, 20.0f, false, kNoTrial, 4096, false, 0, false},
           {2.9, 12.9, 20.0f, false, kNoTrial, 4096, false, 0, false},  // under 3 s: wait
           {3.0, 13.0, 20.0f, true, kHalfRate, 4096, false, 1, true},
           {6.0, 16.0, 10.0f, false, kNoTrial, 4096, true, 0, false},  // 10 of 15 wanted
           {9.0, 19.0, 20.0f, false, kNoTrial, 4096, true, 0, false},
       }},
      {"half rate that helps stays; the pace back gives full rate back",
       DecodeQuality::Auto,
       1.0,
       false,
       {
           {0.0, 10.0, 20.0f, false, kNoTrial, 4096, false, 0, false},
           {3.0, 13.0, 20.0f, true, kHalfRate, 4096, false, 1, true},
           {6.0, 16.0, 15.0f, true, kNoTrial, 4096, false, 1, true},
           {9.0, 19.0, 15.0f, false, kNoTrial, 4096, false, 1, false},
       }},
      {"frames behind the clock are slow even at full pace",
       DecodeQuality::Auto,
       1.0,
       false,
       {
           {0.0, 10.0, 30.0f, false, kNoTrial, 4096, false, 0, false},
           {3.0, 12.0, 30.0f, true, kHalfRate, 4096, false, 1, true},  // 2 s of 3
       }},
      {"at half rate already: a smaller picture",
       DecodeQuality::Auto,
       1.0,
       true,
       {
           {0.0, 10.0, 10.0f, true, kNoTrial, 4096, false, 0, false},
           {3.0, 13.0, 10.0f, true, AdaptStep{AdaptStep::Kind::Cap, 2048}, 2048, false, 1, true},
       }},
      {"fast playback is judged by its progress only",
       DecodeQuality::Auto,
       2.0,
       false,
       {
           {0.0, 10.0, 5.0f, false, kNoTrial, 4096, false, 0, false},
           {3.0, 16.0, 5.0f, false, kNoTrial, 4096, false, 0, false},
       }},
      {"a chosen quality is never eased",
       DecodeQuality::Max,
       1.0,
       false,
       {
           {0.0, 10.0, 10.0f, false, kNoTrial, 4096, false, 0, false},
           {3.0, 13.0, 10.0f, false, kNoTrial, 4096, false, 0, false},
       }},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    auto rig = make_player_rig(60.0);
    VideoWindow w;
    w.settings.quality = s.quality;
    w.rate = s.rate;
    w.half_rate = s.half_rate;
    w.player = std::move(rig.player);
    for (const Check& c : s.checks) {
      SCOPED_TRACE(c.now_s);
      // A cap step drops the player, so a row placed after one has no player to give a frame to.
      if (w.player) w.player->current = frame_set_at(c.frame_s);
      w.shown_fps = c.shown_fps;
      check_playback_speed(w, at(rig.t0, c.now_s));
      EXPECT_EQ(w.half_rate, c.half_rate);
      EXPECT_EQ(w.adapt_step, c.trial);
      EXPECT_EQ(w.decode_cap, c.cap);
      EXPECT_EQ(w.adapt_done, c.adapt_done);
      EXPECT_EQ(w.downgrades, c.downgrades);
      EXPECT_EQ(w.eased, c.eased);
    }
    // Reached by the scenario that begins at half rate, whose cap falls from 4096 to 2048. Half
    // rate alone leaves the player open.
    if (w.decode_cap != 4096) {
      EXPECT_FALSE(w.player);  // reopened at the smaller size
    }
  }
}

// The ratio seen before the step is what the next window is compared with to decide whether the
// step helped. It is stored by the same check that starts the trial.
TEST(CheckPlaybackSpeed, RemembersTheRatioBeforeATrial) {
  auto rig = make_player_rig(60.0);
  VideoWindow w;
  w.player = std::move(rig.player);
  w.player->current = frame_set_at(10.0);
  check_playback_speed(w, at(rig.t0, 0.0));
  w.player->current = frame_set_at(13.0);
  w.shown_fps = 20.0f;
  check_playback_speed(w, at(rig.t0, 3.0));
  // shown_fps is a float and the ratio is compared as a double, hence the small tolerance.
  EXPECT_NEAR(w.adapt_ratio, 20.0 / 30.0, 1e-6);
  // Judging a window also opens the next one, from this instant and this frame time, so the trial
  // is measured over its own 3 s only.
  EXPECT_EQ(w.speed_check_since, at(rig.t0, 3.0));
  EXPECT_EQ(w.speed_check_clock_s, 13.0);
}

// From 10 to 5 the progress is negative, which would read as very slow playback. The check takes
// the new position as its base instead and starts no trial.
TEST(CheckPlaybackSpeed, TheLastSecondAndAJumpBackRestartTheWindow) {
  auto rig = make_player_rig(60.0);
  VideoWindow w;
  w.player = std::move(rig.player);
  w.player->current = frame_set_at(10.0);
  check_playback_speed(w, at(rig.t0, 0.0));
  w.player->current = frame_set_at(5.0);  // a seek back
  check_playback_speed(w, at(rig.t0, 3.0));
  EXPECT_EQ(w.speed_check_since, at(rig.t0, 3.0));
  EXPECT_EQ(w.speed_check_clock_s, 5.0);
  EXPECT_FALSE(w.half_rate);

  // 59.2 of 60 leaves 0.8 s. Four seconds have passed since the last base, long enough to judge,
  // yet the check clears the window rather than restarting it.
  w.player->current = frame_set_at(59.2);  // within a second of the end
  check_playback_speed(w, at(rig.t0, 7.0));
  EXPECT_FALSE(w.speed_check_since);
}

// Easing locks the angle and turns levelling off when the window or one of its places is
// spherical, the user has made no choice and the angle is not locked yet. The pictures are dropped
// only where levelling really changes: in the "unlevelled already" case the angle is frozen and
// the pictures stay.
TEST(EaseViewForSpeed, FreezesAndUnlevelsOnlyWhatTheUserLeftToIt) {
  struct Case {
    const char* name;
    bool spherical, spherical_place, user_choice, locked, level;
    bool want_locked, want_level, pictures_dropped;
  } cases[] = {
      {"a 360 video", true, false, false, false, true, true, false, true},
      {"a 360 place", false, true, false, false, true, true, false, true},
      {"unlevelled already: only frozen", true, false, false, false, false, true, false, false},
      {"eased already", true, false, false, true, false, true, false, false},
      {"the user's choice", true, false, true, false, true, false, true, false},
      {"a flat video", false, false, false, false, true, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VideoWindow w;
    w.spherical = c.spherical;
    // The window itself stays flat in this case, so the place alone has to be enough.
    if (c.spherical_place) w.places.emplace_back().source.spherical = true;
    w.user_view_choice = c.user_choice;
    w.settings.angle_locked = c.locked;
    w.settings.level = c.level;
    VideoView& view = add_video_view(w);
    // A real time and two filled picture slots, so that keeping and dropping can be told apart
    // afterwards.
    view.view_frame_time_s = 4.0;
    view.texture = ViewPicture{};
    view.view_textures.emplace_back(ViewPicture{});
    ease_view_for_speed(w);
    EXPECT_EQ(w.settings.angle_locked, c.want_locked);
    EXPECT_EQ(w.settings.level, c.want_level);
    const VideoView& after = w.views[0];
    // NaN marks a view with no frame drawn. It compares unequal to every time, itself included, so
    // it has to be tested with isnan.
    EXPECT_EQ(std::isnan(after.view_frame_time_s), c.pictures_dropped);
    EXPECT_EQ(!after.texture, c.pictures_dropped);
    // Dropping empties the slot but keeps the list's length. The assertion also guards the index
    // on the next line.
    ASSERT_EQ(after.view_textures.size(), 1u);
    EXPECT_EQ(!after.view_textures[0], c.pictures_dropped);
  }
}

// Raising doubles the cap up to the quality's ceiling: 4096 for Auto, 2048 for Balanced, 1024 for
// Smooth. Half rate is released only once the cap is at that ceiling, so 1024 in Auto becomes 2048
// and stays at half rate, while 2048 becomes 4096 at full rate. After these calls, eased is true
// exactly when half rate is on or the cap is still below the ceiling.
TEST(DecodeCapSteps, RaiseAndUndoStayWithinTheQualitysCeiling) {
  struct Case {
    const char* name;
    DecodeQuality quality;
    std::uint32_t cap;
    bool half_rate;
    std::optional<AdaptStep> undo;  // none: raise
    std::uint32_t want_cap;
    bool want_half;
    bool want_eased;
  } cases[] = {
      {"raise 1024 in Auto", DecodeQuality::Auto, 1024, true, std::nullopt, 2048, true, true},
      {"raise 2048 in Auto", DecodeQuality::Auto, 2048, false, std::nullopt, 4096, false, false},
      {"at the top: full rate", DecodeQuality::Auto, 4096, true, std::nullopt, 4096, false, false},
      {"Balanced stops at 2048", DecodeQuality::Balanced, 2048, true, std::nullopt, 2048, false,
       false},
      {"Smooth raises nothing", DecodeQuality::Smooth, 1024, true, std::nullopt, 1024, false,
       false},
      {"undo a cap trial", DecodeQuality::Auto, 2048, true, AdaptStep{AdaptStep::Kind::Cap, 2048},
       4096, true, true},
      {"undo the half rate", DecodeQuality::Auto, 2048, true, AdaptStep{AdaptStep::Kind::HalfRate},
       2048, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = make_player_rig(60.0);
    VideoWindow w;
    w.settings.quality = c.quality;
    w.decode_cap = c.cap;
    w.half_rate = c.half_rate;
    // One step counted beforehand shows the difference: undoing takes it back to 0, raising leaves
    // it at 1.
    w.downgrades = 1;
    w.player = std::move(rig.player);
    if (c.undo) {
      undo_downgrade(w, *c.undo);
      EXPECT_EQ(w.downgrades, 0u);
    } else {
      raise_decode_cap(w);
      EXPECT_EQ(w.downgrades, 1u);
    }
    EXPECT_EQ(w.decode_cap, c.want_cap);
    EXPECT_EQ(w.half_rate, c.want_half);
    EXPECT_EQ(w.eased, c.want_eased);
    // A change of rate alone keeps the player, as in the case that undoes the half rate at an
    // unchanged 2048.
    EXPECT_EQ(w.player.has_value(), c.want_cap == c.cap);  // a new cap reopens
  }
  // The counter is unsigned, so taking one from 0 would wrap round to 4294967295.
  VideoWindow none;
  undo_downgrade(none, AdaptStep{AdaptStep::Kind::HalfRate});
  EXPECT_EQ(none.downgrades, 0u);  // never below zero
}

// The cap belongs to the whole window, so the window's own player and those of its places must go
// together, along with openings still under way.
TEST(SetDecodeCap, DropsEveryPlayerAndOpening) {
  auto main = make_player_rig(60.0);
  auto lap = make_player_rig(60.0);
  VideoWindow w;
  w.player = std::move(main.player);
  // Only one end of the channel is kept and the other dies with the statement. The test needs an
  // opening to be present, not a result from it.
  w.opening = make_channel<OpeningResult>().second;
  VideoPlace& place = w.places.emplace_back();
  place.player = std::move(lap.player);
  place.opening = make_channel<OpeningResult>().second;
  set_decode_cap(w, 1024);
  EXPECT_EQ(w.decode_cap, 1024u);
  EXPECT_FALSE(w.player);
  EXPECT_FALSE(w.opening);
  EXPECT_FALSE(w.places[0].player);
  EXPECT_FALSE(w.places[0].opening);
}

TEST(CheckPlaceStalls, APlaceWhosePictureLagsItsTimeEasesTheViews) {
  struct Case {
    const char* name;
    double rate;
    double place_moved, frame_moved;
    bool stalled;
  } cases[] = {
      {"the picture follows", 1.0, 3.0, 2.9, false},
      {"the picture lags", 1.0, 3.0, 2.0, true},
      {"the place barely moved", 1.0, 1.0, 0.0, false},
      {"a seek back of the picture", 1.0, 3.0, -5.0, false},
      {"twice the pace, half of it shown", 2.0, 6.0, 3.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = make_player_rig(60.0);
    auto second = make_player_rig(60.0);
    VideoWindow w;
    // The views are eased only in spherical playback, and the locked angle is the sign of a stall
    // read below.
    w.spherical = true;
    w.rate = c.rate;
    add_video_view(w);
    VideoPlace& calm = w.places.emplace_back();
    calm.place_key = "None:Some(0)";
    calm.player = std::move(first.player);
    VideoPlace& lagging = w.places.emplace_back();
    lagging.place_key = "None:Some(1)";
    lagging.player = std::move(second.player);

    // The first place always gets a frame equal to its time, so a stall can come only from the
    // second.
    auto show = [&](double calm_t, double lag_place_t, double lag_frame_t) {
      w.places[0].place_time_s = calm_t;
      w.places[0].player->current = frame_set_at(calm_t);
      w.places[1].place_time_s = lag_place_t;
      w.places[1].player->current = frame_set_at(lag_frame_t);
    };
    show(10.0, 20.0, 20.0);
    check_place_stalls(w, at(first.t0, 0.0));
    ASSERT_TRUE(w.places_progress);
    EXPECT_EQ(w.places_progress->size(), 2u);
    show(11.0, 21.0, 20.0);
    check_place_stalls(w, at(first.t0, 2.0));  // under 3 s: the first sample stays
    EXPECT_EQ((*w.places_progress)[1].place_time_s, 20.0);

    // These positions count from the sample taken at 0.0 s, not from the 21.0 shown at 2 s,
    // because that earlier check left the sample alone.
    show(10.0 + 3.0 * c.rate, 20.0 + c.place_moved, 20.0 + c.frame_moved);
    check_place_stalls(w, at(first.t0, 3.0));
    EXPECT_EQ(w.settings.angle_locked, c.stalled);
    // The sample is renewed after the judgement whether or not a stall was found, so the next one
    // covers fresh seconds.
    EXPECT_EQ(w.places_sampled_at, at(first.t0, 3.0));
    EXPECT_EQ((*w.places_progress)[1].place_time_s, 20.0 + c.place_moved);
  }
}

// The place has no player, hence no picture to compare. An old sample must not survive, or a later
// picture would be measured against it.
TEST(CheckPlaceStalls, NoPictureShownForgetsTheSample) {
  VideoWindow w;
  w.places.emplace_back().place_key = "None:None";
  w.places_progress.emplace();
  check_place_stalls(w, VideoClock::now());
  EXPECT_FALSE(w.places_progress);
}

}  // namespace
}  // namespace vexo
