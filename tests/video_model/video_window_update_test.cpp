/*
 * Steps a video window through chosen instants and checks its clock, the times asked of its
 * players, the saving of view directions and the opening of files. WindowRig holds the window,
 * session and cursor, and replaces real decoding by openings whose script says how each path
 * answers. open_at steps until the expected number of openings has answered; each later step is
 * one update at the given second. The video's clock follows the cursor plus an offset, and
 * last_cursor_s lets the window tell its own cursor moves from those made elsewhere.
 */
#include "video_model/video_window_update.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <array>
#include <cmath>
#include <fstream>
#include <future>
#include <string>

#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"
#include "video_model/adaptive_decoding.h"
#include "video_model/transport_rules.h"
#include "video_model/video_sidecar.h"
#include "video_model/window_rig.h"

namespace vexo {
namespace {

using testing::EndsWithoutSending;
using testing::FailsWith;
using testing::OpensPlayer;
using testing::WindowRig;

// The path the rig's window opens by default. Openings are scripted, so no such file is needed.
const std::filesystem::path kClip = "/videos/lap.mp4";

// The clock is the cursor plus the offset of 3 s. Linked, 119.5 plus one second passes 120 and
// stops there, with the clock at 123, well beyond the video. Free, the clock goes from 59.5 to
// 60.5, is held at 60, and the cursor follows to 57.
TEST(VideoWindowPlayback, StopsAtTheSessionEndWhenLinkedAndAtTheVideoEndWhenNot) {
  struct Case {
    const char* name;
    bool linked;
    double cursor;
    double want_cursor;
    double want_clock;
  } cases[] = {
      // The session ends at 120 s; the video (offset 3 s) lasts 60 s.
      {"linked: the session's end", true, 119.5, 120.0, 123.0},
      {"free: the video's end, the cursor led by it", false, 56.5, 57.0, 60.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRig rig;
    rig.window.offset_s = 3.0;
    rig.window.settings.linked = c.linked;
    rig.cursor = c.cursor;
    rig.open_at(0.0);
    ASSERT_TRUE(rig.window.player);

    rig.window.playing = true;
    EXPECT_TRUE(rig.step(1.0).repaint);  // the first tick only starts the clock
    EXPECT_DOUBLE_EQ(rig.cursor, c.cursor);
    EXPECT_TRUE(rig.step(2.0).repaint);
    EXPECT_FALSE(rig.window.playing);
    EXPECT_EQ(rig.cursor, c.want_cursor);
    EXPECT_DOUBLE_EQ(rig.window.clock_s, c.want_clock);
    // If the two differed, the next update would take the window's own move for a move by someone
    // else.
    EXPECT_EQ(rig.window.last_cursor_s, rig.cursor);

    EXPECT_FALSE(rig.step(3.0).repaint);
    // Without a last tick, the next start of playback begins counting afresh instead of jumping
    // over the time spent stopped.
    EXPECT_FALSE(rig.window.last_tick);
    EXPECT_DOUBLE_EQ(rig.window.clock_s, c.want_clock);
  }
}

TEST(VideoWindowPlayback, ACursorMovedByAnotherTakesThePlayingVideoAlong) {
  WindowRig rig;
  rig.window.offset_s = 2.0;
  rig.cursor = 10.0;
  rig.open_at(0.0);
  rig.window.playing = true;
  rig.window.rate = 2.0;
  rig.step(1.0);
  rig.step(1.5);
  EXPECT_DOUBLE_EQ(rig.cursor, 11.0);  // half a second at twice the pace

  rig.cursor = 40.0;  // a click on a plot
  rig.step(2.0);
  // The new cursor is taken first, then playback goes on from it: 40, plus the offset of 2, plus
  // half a second at rate 2.
  EXPECT_DOUBLE_EQ(rig.window.clock_s, 40.0 + 2.0 + 1.0);
  EXPECT_DOUBLE_EQ(rig.cursor, 41.0);
}

// The video's time is the cursor, plus the session's epoch minus the video's, plus the offset: 5 +
// (1010 - 1000) + 0.5 = 15.5. With one epoch missing, the difference counts as zero.
TEST(VideoWindowPlayback, APausedVideoFollowsTheCursorThroughBothClocks) {
  struct Case {
    const char* name;
    std::optional<double> session_epoch, video_epoch;
    double offset_s, cursor, want;
  } cases[] = {
      {"offset only", std::nullopt, std::nullopt, 2.0, 30.0, 32.0},
      {"the session's clock 10 s later", 1010.0, 1000.0, 0.0, 5.0, 15.0},
      {"with both and an offset", 1010.0, 1000.0, 0.5, 5.0, 15.5},
      {"one clock only counts for nothing", 1010.0, std::nullopt, 0.0, 5.0, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRig rig;
    rig.session.epoch_utc = c.session_epoch;
    rig.window.epoch_utc = c.video_epoch;
    rig.window.offset_s = c.offset_s;
    rig.cursor = c.cursor;
    rig.open_at(0.0);
    ASSERT_EQ(rig.openings->calls().size(), 1u);
    EXPECT_DOUBLE_EQ(rig.openings->calls()[0].start_s, c.want);  // opened where it is shown
    EXPECT_DOUBLE_EQ(rig.window.clock_s, c.want);
    ASSERT_TRUE(rig.window.player);
    EXPECT_DOUBLE_EQ(rig.window.player->last_time, c.want);

    // Delivers the frame for the opening time; the next step puts it on display.
    ASSERT_TRUE(rig.openings->feed(kClip).send(c.want));
    rig.step(1.0);
    ASSERT_TRUE(rig.window.player->current);
    EXPECT_DOUBLE_EQ(rig.window.player->current->time_s, c.want);

    // Moved while paused: the player is asked for the new instant, and seeks to it.
    rig.cursor = c.cursor + 20.0;
    rig.step(2.0);
    EXPECT_DOUBLE_EQ(rig.window.clock_s, c.want + 20.0);
    EXPECT_EQ(rig.window.last_cursor_s, rig.cursor);
    EXPECT_DOUBLE_EQ(rig.window.player->last_time, c.want + 20.0);
    // Twenty seconds on, the player seeks instead of decoding its way there.
    EXPECT_EQ(rig.window.player->inflight_seek, c.want + 20.0);
  }
}

TEST(VideoWindowUpdate, TellsHowFarTheAskedTimeLiesOutsideTheVideo) {
  struct Case {
    double clock_s;
    std::optional<double> want;
  } cases[] = {
      {-2.0, 2.0},          {-0.4, std::nullopt},
      {30.0, std::nullopt}, {60.3, std::nullopt},  // within half a second of the end
      {60.7, 0.7},
  };
  WindowRig unopened;  // no player: nothing is known to lie outside
  unopened.openings->script(kClip, FailsWith{"illisible"});
  unopened.cursor = -2.0;
  unopened.open_at(0.0);
  // The cursor asks for two seconds before the start, but without a player the video's extent is
  // unknown.
  EXPECT_FALSE(unopened.window.outside_by_s);

  WindowRig rig;
  rig.open_at(0.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock_s);
    rig.cursor = c.clock_s;
    // The same instant serves each case: while paused, the time comes from the cursor alone.
    rig.step(1.0);
    ASSERT_EQ(rig.window.outside_by_s.has_value(), c.want.has_value());
    if (c.want) {
      // 60.7 - 60 is not exactly 0.7 in binary, hence the tolerance.
      EXPECT_NEAR(*rig.window.outside_by_s, *c.want, 1e-9);
    }
  }
}

// The time asked is rounded down to a multiple of two frames. At 30 fps that step is 1/15 s, so
// 1.10 s is 16.5 steps and becomes 16/15. At 25 fps it is 0.08 s, and 0.40 is five whole steps: a
// rounding error must not turn them into four. With no known frame rate the time is left alone.
TEST(VideoWindowUpdate, HalfRateAsksForEverySecondFrameOnly) {
  struct Case {
    const char* name;
    bool half_rate;
    double frame_rate, clock_s, want;
  } cases[] = {
      {"30 fps: 16.5 steps of 1/15 s", true, 30.0, 1.10, 16.0 / 15.0},
      {"full rate", false, 30.0, 1.10, 1.10},
      {"an unknown frame rate", true, 0.0, 1.10, 1.10},
      {"on a step already", true, 25.0, 0.40, 0.40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRig rig;
    rig.openings->script(kClip, OpensPlayer{60.0, c.frame_rate});
    rig.open_at(0.0);
    rig.window.half_rate = c.half_rate;
    rig.cursor = c.clock_s;
    rig.step(1.0);
    // The rounding concerns the frame asked for; the window's clock keeps the true time.
    EXPECT_DOUBLE_EQ(rig.window.clock_s, c.clock_s);
    EXPECT_NEAR(rig.window.player->last_time, c.want, 1e-12);
  }
}

TEST(VideoWindowUpdate, KeepsTheWindowsTrackMaskOnItsPlayers) {
  WindowRig rig;
  rig.openings->script(kClip, OpensPlayer{60.0, 30.0, 2});
  rig.window.track_mask = {true, false};
  rig.open_at(0.0);
  EXPECT_EQ(rig.window.player->track_mask, (std::vector<bool>{true, false}));
  // A mask changed after the opening must reach the existing player at the next update, without
  // reopening it.
  rig.window.track_mask = {true, true};
  rig.step(1.0);
  EXPECT_EQ(rig.window.player->track_mask, (std::vector<bool>{true, true}));
}

TEST(VideoWindowUpdate, MeasuresTheFramesShownAndTheTimeBetweenUpdates) {
  WindowRig rig;
  rig.open_at(0.0);
  // Opening has already stepped the window, so the measurements are set back to a known start.
  rig.window.fps_since = rig.at(0.0);
  rig.window.update_interval_ms = 0.0f;
  rig.window.last_update_at = rig.at(0.0);
  // Twelve distinct frames at 20 ms steps, each shown twice: counted once each.
  int step = 0;
  for (int frame = 0; frame < 12; ++frame) {
    ASSERT_TRUE(rig.openings->feed(kClip).send(frame / 30.0));
    for (int again = 0; again < 2; ++again) {
      // A millisecond past the frame's time, so that rounding cannot leave the frame still to
      // come.
      rig.cursor = frame / 30.0 + 0.001;
      rig.step(0.02 * ++step);
    }
  }
  EXPECT_NEAR(rig.window.update_interval_ms, 20.0f, 1e-3);
  EXPECT_EQ(rig.window.frames_shown, 12u);
  EXPECT_EQ(rig.window.shown_fps, 0.0f);  // not a second yet
  // A pause longer than half a second is no update interval; past the second, the count
  // becomes a rate and starts again.
  const double resumed = 0.02 * step + 0.6;
  rig.step(resumed);
  EXPECT_NEAR(rig.window.update_interval_ms, 20.0f, 1e-3);
  // Twenty-four steps of 20 ms make 0.48 s, and the pause brings it to 1.08 s: twelve frames over
  // that time are about 11.1 per second.
  EXPECT_NEAR(rig.window.shown_fps, 12.0 / resumed, 1e-4);
  EXPECT_EQ(rig.window.frames_shown, 0u);
}

// The last turn is at 1000 ms, so the save falls at 2500. From the first change at 100 until 2400,
// each of the 24 updates asks to be woken again in 500 ms, since nothing else would cause an
// update once the views rest.
TEST(VideoWindowSidecar, WritesOnceTheViewsHaveStoppedTurningForOneAndAHalfSeconds) {
  WindowRig rig;
  rig.window = new_video_window(VideoSource{kClip, std::nullopt, 0.0, true}, rig.t0);
  add_video_view(rig.window);
  // Starts from directions counted as saved, so that the first turn is the first difference.
  rig.window.saved_angles = angles_snapshot(rig.window);
  const AnglesSnapshot first = *rig.window.saved_angles;

  std::vector<int> saved_at_ms;
  std::vector<int> recheck_asked_ms;
  for (int ms = 0; ms <= 4000; ms += 100) {
    if (ms >= 100 && ms <= 1000) {  // both views turn for a second, then stay
      rig.window.views[0].yaw += 1.0f;
      rig.window.views[1].pitch -= 2.0f;
    }
    // Copied before the step, which may replace the snapshot; the test reads the moment of saving
    // from that change, not from a file.
    const AnglesSnapshot before = *rig.window.saved_angles;
    const auto requests = rig.step(ms / 1000.0);
    if (!(*rig.window.saved_angles == before)) saved_at_ms.push_back(ms);
    if (requests.repaint_after == std::chrono::milliseconds(500)) recheck_asked_ms.push_back(ms);
  }
  EXPECT_EQ(saved_at_ms, (std::vector<int>{2500}));
  // Ten turns were made, of 1 degree for the first view and -2 for the second; the snapshot saved
  // must hold the final directions, not those of the first change.
  EXPECT_EQ(rig.window.saved_angles->views[0].yaw, first.views[0].yaw + 10.0f);
  EXPECT_EQ(rig.window.saved_angles->views[1].pitch, first.views[1].pitch - 20.0f);
  EXPECT_FALSE(rig.window.pending_angles);
  ASSERT_FALSE(recheck_asked_ms.empty());
  EXPECT_EQ(recheck_asked_ms.front(), 100);
  EXPECT_EQ(recheck_asked_ms.back(), 2400);
  EXPECT_EQ(recheck_asked_ms.size(), 24u);

  // Turned back to what the sidecar holds: nothing to write.
  rig.window.views[0].yaw += 5.0f;
  rig.step(4.1);
  EXPECT_TRUE(rig.window.pending_angles);
  // Small whole degrees add and subtract exactly, so the view equals the saved one again and the
  // pending change is dropped.
  rig.window.views[0].yaw -= 5.0f;
  EXPECT_FALSE(rig.step(4.2).repaint_after);
  EXPECT_FALSE(rig.window.pending_angles);

  // A flat video keeps no directions.
  WindowRig flat;
  flat.window.views[0].yaw = 45.0f;
  EXPECT_FALSE(flat.step(0.0).repaint_after);
  EXPECT_FALSE(flat.window.pending_angles);
}

// A flat place with the given key. The lap window is the start and end of the lap in the place's
// own video, the same scale as place_time_s.
VideoPlace place_on(const std::filesystem::path& path, std::string key,
                    std::optional<std::pair<double, double>> lap_window, double place_time_s) {
  VideoPlace place;
  place.source = VideoSource{path, std::nullopt, 0.0, false};
  place.place_key = std::move(key);
  place.lap_window = lap_window;
  place.place_time_s = place_time_s;
  return place;
}

// A place has ended when it is within a few hundredths of a second of its lap's end, as 19.96 is
// of 20; a place that failed to open holds nobody back. A lap whose end lies before its start is
// not used as an end: the video's 30 s count, and 25 is still inside.
TEST(VideoWindowPlaces, ComparedLapsLoopOnceEveryPlaceHasEndedOrFailed) {
  const std::filesystem::path failing = "/videos/broken.mp4";
  const std::filesystem::path other = "/videos/other.mp4";
  struct Case {
    const char* name;
    std::optional<std::pair<double, double>> lap_window;
    double place_time_s;
    bool loops;
    double restart_s;  // the second place's time after the loop
  } cases[] = {
      {"at its lap's end, the other failed", std::pair{10.0, 20.0}, 19.96, true, 10.0},
      {"still inside its lap", std::pair{10.0, 20.0}, 15.0, false, 15.0},
      {"without a lap, at its video's end", std::nullopt, 29.96, true, 0.0},
      {"a lap ending before it starts: the video's end", std::pair{20.0, 10.0}, 25.0, false, 25.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRig rig;
    rig.openings->script(failing, FailsWith{"Vidéo illisible"});
    rig.openings->script(other, OpensPlayer{30.0, 30.0});
    rig.window.offset_s = 3.0;
    rig.window.places.push_back(place_on(failing, "None:Some(0)", std::pair{0.0, 10.0}, 2.0));
    rig.window.places.push_back(place_on(other, "Some(0):Some(1)", c.lap_window, c.place_time_s));
    rig.cursor = 50.0;
    rig.open_at(0.0, 3);  // the main player and the two places
    ASSERT_EQ(rig.window.places[0].open_error, "Vidéo illisible");
    ASSERT_TRUE(rig.window.places[1].player);

    rig.window.playing = true;
    // The first tick while playing moves no time, so without a loop the values stay exactly as
    // set.
    rig.step(1.0);
    EXPECT_TRUE(rig.window.playing);
    EXPECT_EQ(rig.cursor, c.loops ? 0.0 : 50.0);
    EXPECT_EQ(rig.window.last_cursor_s, rig.cursor);
    // The loop puts the cursor at 0, and the clock at the offset of 3 s. Each place returns to its
    // own lap's start, or to 0 without a lap.
    EXPECT_DOUBLE_EQ(rig.window.clock_s, c.loops ? 3.0 : 53.0);
    EXPECT_DOUBLE_EQ(rig.window.places[0].place_time_s, c.loops ? 0.0 : 2.0);
    EXPECT_DOUBLE_EQ(rig.window.places[1].place_time_s, c.restart_s);
  }
}

TEST(VideoWindowPlaces, EachPlaceOpensAtItsTimeAndIsAskedForIt) {
  const std::filesystem::path other = "/videos/other.mp4";
  WindowRig rig;
  rig.window.decode_cap = 2048;
  rig.window.places.push_back(place_on(other, "Some(0):None", std::nullopt, 12.5));
  rig.open_at(0.0, 2);
  bool seen = false;
  // The window and the place open on separate threads, so the order of the calls is not fixed; the
  // place's call is found by its path.
  for (const auto& call : rig.openings->calls()) {
    if (call.path != other) continue;
    seen = true;
    EXPECT_DOUBLE_EQ(call.start_s, 12.5);
    EXPECT_EQ(call.decode_cap, 2048u);
  }
  // Without this, a place that was never opened would pass the loop unnoticed.
  EXPECT_TRUE(seen);
  ASSERT_TRUE(rig.window.places[0].player);
  EXPECT_EQ(rig.window.places[0].open_path, other);
  rig.window.places[0].place_time_s = 14.0;
  rig.step(1.0);
  EXPECT_DOUBLE_EQ(rig.window.places[0].player->last_time, 14.0);
  // The main player is not stepped while places show the laps.
  EXPECT_FALSE(rig.window.player->last_update);
}

// No seek under way, `shown` on display and eight sets a tenth of a second apart from
// `first` in the ring, nothing counted yet.
void buffer_ahead(VideoPlayer& p, double shown, double first) {
  // A seek still waiting or a catch-up under way would change how the next update treats the
  // buffered frames.
  p.inflight_seek.reset();
  p.seek_sent_at.reset();
  p.pending_seek.reset();
  p.catching_up = false;
  p.skipped_frames = 0;
  const auto set_at = [](double t) {
    FrameSet set;
    set.frames.emplace_back().time_s = t;
    set.time_s = t;
    return set;
  };
  p.current = set_at(shown);
  p.ring.clear();
  // In rising order: from 10.0, the ring holds 10.0, 10.1 and so on up to 10.7.
  for (int i = 0; i < 8; ++i) p.ring.push_back(set_at(first + 0.1 * i));
}

// One timeline drag read as 121 dropped frames: a move of the video's time that is not
// playback passes over frames without dropping any.
TEST(VideoWindowPlayback, OnlyPlaybackFallingBehindCountsDroppedFrames) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*between)(WindowRig&);  // what happens before the measured update, 10 ms later
    std::uint64_t skipped;
  } cases[] = {
      {"playback, half a second late", [](WindowRig& rig) { rig.step(1.5); }, 4},
      {"a drag on the timeline",
       [](WindowRig& rig) {
         seek_video_to(rig.window, rig.cursor, rig.session, rig.window.clock_s, 10.4, 60.0);
         rig.step(1.01);
       },
       0},
      {"a click on a plot",
       [](WindowRig& rig) {
         rig.cursor = 10.4;
         rig.step(1.01);
       },
       0},
      {"the cursor moved while paused",
       [](WindowRig& rig) {
         // Paused, the video still follows the cursor; reaching 10.4 this way is a move as well.
         rig.window.playing = false;
         rig.cursor = 10.4;
         rig.step(1.01);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRig rig;
    rig.cursor = 9.9;
    rig.open_at(0.0);
    ASSERT_TRUE(rig.window.player);
    rig.window.playing = true;
    rig.step(1.0);  // the clock starts
    // Filled after the clock has started, so the next step is the first to draw on these sets.
    buffer_ahead(*rig.window.player, 9.9, 10.0);
    c.between(rig);
    ASSERT_TRUE(rig.window.player->current);
    EXPECT_NEAR(rig.window.player->current->time_s, 10.4, 1e-9);
    EXPECT_EQ(rig.window.player->skipped_frames, c.skipped);
  }
}

TEST(VideoWindowPlaces, ALapChangedIsASeekNotDroppedFrames) {
  const std::filesystem::path other = "/videos/other.mp4";
  struct Case {
    const char* what;
    double jump;  // besides following the cursor: another lap, another offset
    double shown;
    std::uint64_t skipped;
  } cases[] = {
      {"carried by playback", 0.0, 10.4, 4},
      {"another lap", 0.3, 10.7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRig rig;
    rig.window.places.push_back(place_on(other, "None:Some(1)", std::nullopt, 9.9));
    rig.open_at(0.0, 2);
    VideoPlace& place = rig.window.places[0];
    ASSERT_TRUE(place.player);
    rig.window.playing = true;
    rig.step(1.0);
    buffer_ahead(*place.player, 9.9, 10.0);
    const double before = rig.cursor;
    rig.step(1.5);  // playback carries the cursor half a second on
    // The step moved the cursor but not the place's time, which is set from outside, so no frame
    // has been passed yet.
    EXPECT_EQ(place.player->skipped_frames, 0u);
    // The next frame's place, as the comparison derives it from the cursor.
    place.place_time_s += rig.cursor - before + c.jump;
    rig.step(1.51);
    ASSERT_TRUE(place.player->current);
    EXPECT_NEAR(place.player->current->time_s, c.shown, 1e-9);
    EXPECT_EQ(place.player->skipped_frames, c.skipped);
  }
}

TEST(VideoWindowOpening, AFailedOpeningSaysWhyAndIsNotTriedAgain) {
  struct Case {
    const char* name;
    testing::OpeningScript script;
    Lang lang;
    const char* want;
  } cases[] = {
      {"the opener's text", FailsWith{"Vidéo illisible « lap.mp4 »"}, Lang::Fr,
       "Vidéo illisible « lap.mp4 »"},
      {"the thread ended without a word", EndsWithoutSending{}, Lang::Fr,
       "L'ouverture de la vidéo s'est interrompue."},
      {"the same in English", EndsWithoutSending{}, Lang::En, "Opening the video was interrupted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the opening, because the window writes its own message in the language of that
    // moment.
    ScopedLang lang(c.lang);
    WindowRig rig;
    rig.openings->script(kClip, c.script);
    rig.open_at(0.0);
    EXPECT_EQ(rig.window.open_error, c.want);
    EXPECT_FALSE(rig.window.player);
    EXPECT_FALSE(rig.window.opening);
    // This keeps the following steps from opening the same file again, although there is neither a
    // player nor an opening under way.
    EXPECT_TRUE(rig.window.opening_closed);
    // Counts the players installed, not the attempts.
    EXPECT_EQ(rig.window.opens, 0u);
    rig.step(1.0);
    rig.step(2.0);
    EXPECT_EQ(rig.openings->calls().size(), 1u);
  }
}

TEST(VideoWindowOpening, InstallsThePlayerWithItsDuration) {
  WindowRig rig;
  rig.openings->script(kClip, OpensPlayer{42.0, 25.0});
  std::promise<void> answer;
  // Holds the opener back until the test answers, so the state during an opening can be looked at
  // without racing its thread.
  rig.openings->hold_until(answer.get_future().share());
  rig.step(0.0);
  EXPECT_TRUE(rig.window.opening);
  EXPECT_EQ(rig.window.open_path, kClip);
  EXPECT_FALSE(rig.window.player);
  rig.step(0.05);  // still under way: nothing changes, no second opening
  EXPECT_TRUE(rig.window.opening);
  answer.set_value();
  // A step collects an answer that has arrived and does not wait for one, so the wake has to come
  // first.
  ASSERT_TRUE(rig.openings->wait_for_wakes(1));
  rig.step(0.1);
  ASSERT_TRUE(rig.window.player);
  EXPECT_EQ(rig.window.duration_s, 42.0);
  EXPECT_EQ(rig.window.opens, 1u);
  EXPECT_FALSE(rig.window.opening);
  EXPECT_TRUE(rig.window.opening_closed);
  EXPECT_FALSE(rig.window.open_error);
  EXPECT_EQ(rig.openings->calls().size(), 1u);
}

TEST(VideoWindowOpening, LightModeDecodesTheProxyAndAChangeOfFileReopens) {
  TempDir dir("video_light");
  const auto video = dir.path() / "run.360";
  const auto proxy = dir.path() / "run.LRV";
  // The proxy is looked for on disk beside the video, so both files must exist; one byte will do,
  // as nothing decodes them.
  std::ofstream(video).put('x');
  std::ofstream(proxy).put('x');

  WindowRig rig;
  rig.window = new_video_window(VideoSource{video, std::nullopt, 0.0, true}, rig.t0);
  rig.window.settings.lane_detail = LaneDetail::Light;
  rig.openings->script(proxy, FailsWith{"proxy illisible"});
  rig.cursor = 7.0;
  rig.open_at(0.0);
  EXPECT_EQ(rig.openings->calls().at(0).path, proxy);
  EXPECT_EQ(rig.window.lrv_path, LrvSearch(std::optional<std::filesystem::path>(proxy)));
  EXPECT_EQ(rig.window.open_error, "proxy illisible");
  // A proxy that fails is not replaced by the full video on its own; the path changes with the
  // setting.
  EXPECT_EQ(resolve_playback_path(rig.window), proxy);

  // Back to the full picture: the failure on the proxy is forgotten, the file opens.
  rig.window.settings.lane_detail = LaneDetail::Full;
  rig.cursor = 9.0;
  rig.open_at(1.0);
  ASSERT_EQ(rig.openings->calls().size(), 2u);
  EXPECT_EQ(rig.openings->calls()[1].path, video);
  // The new opening starts where the cursor is now, not at the 7 s of the first one.
  EXPECT_DOUBLE_EQ(rig.openings->calls()[1].start_s, 9.0);
  EXPECT_FALSE(rig.window.open_error);
  EXPECT_TRUE(rig.window.player);
  EXPECT_EQ(rig.window.open_path, video);

  rig.window.spherical = false;
  EXPECT_EQ(resolve_playback_path(rig.window), video);
}

// In Auto, two spherical places are needed; Light and Full decide by themselves, whatever the
// number.
TEST(VideoWindowOpening, LightModeIsLightOrAutoWithTwoSphericalPlaces) {
  struct Case {
    LaneDetail detail;
    int spherical_places;
    bool want;
  } cases[] = {
      {LaneDetail::Light, 0, true},
      {LaneDetail::Auto, 1, false},
      {LaneDetail::Auto, 2, true},
      {LaneDetail::Full, 2, false},
  };
  for (const auto& c : cases) {
    VideoWindow w;
    w.settings.lane_detail = c.detail;
    // Always three places, the first ones spherical, so the count of places alone cannot decide
    // the result.
    for (int i = 0; i < 3; ++i) {
      VideoPlace& place = w.places.emplace_back();
      place.source.spherical = i < c.spherical_places;
    }
    EXPECT_EQ(light_mode(w), c.want) << int(c.detail) << " " << c.spherical_places;
  }
}

TEST(VideoWindowOpening, ANewCapDropsThePlayersThatReopenAtTheCurrentTime) {
  WindowRig rig;
  rig.cursor = 20.0;
  rig.open_at(0.0);
  set_decode_cap(rig.window, 1024);
  // The player goes at once, within the call; the next step finds none and opens the file again
  // with the new cap.
  EXPECT_FALSE(rig.window.player);
  rig.open_at(1.0);
  ASSERT_EQ(rig.openings->calls().size(), 2u);
  EXPECT_EQ(rig.openings->calls()[1].decode_cap, 1024u);
  EXPECT_DOUBLE_EQ(rig.openings->calls()[1].start_s, 20.0);
  EXPECT_EQ(rig.window.opens, 2u);
}

TEST(VideoWindowOpening, WithoutViewsThePlayerIsDropped) {
  WindowRig rig;
  rig.open_at(0.0);
  ASSERT_TRUE(rig.window.player);
  rig.window.views.clear();
  rig.step(1.0);
  EXPECT_FALSE(rig.window.player);
  EXPECT_FALSE(rig.window.opening);
  // With nothing to show, the dropped player must not be opened again either.
  rig.step(2.0);
  EXPECT_EQ(rig.openings->calls().size(), 1u);
}

TEST(VideoOpenThread, NamesItselfAndClosesAPlayerNobodyWaitsFor) {
  auto openings = std::make_shared<testing::FakeOpenings>();
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::promise<std::string> name;
  PlayerOpener inner = openings->opener(openings);
  // Runs on the opening thread, which is why the name can be read here. It refers to the test's
  // local promises, so the test must not end before this call has finished with them.
  PlayerOpener opener = [&, inner](const std::filesystem::path& path, std::uint32_t cap,
                                   std::function<void()> repaint, double start_s) {
    // Fifteen bytes and the closing zero, the limit for thread names on Linux.
    std::array<char, 16> buffer{};
    pthread_getname_np(pthread_self(), buffer.data(), buffer.size());
    name.set_value(buffer.data());
    released.wait();
    return inner(path, cap, std::move(repaint), start_s);
  };
  auto rx = spawn_video_open_thread(kClip, 4096, openings->wake(openings), 3.0, opener);
  ASSERT_TRUE(rx.ok()) << rx.error();
  // Waiting for the name also proves that the opener has been entered, so the receiver below is
  // dropped in the middle of an opening.
  EXPECT_EQ(name.get_future().get(), "vexoviewer-vide");  // the system keeps 15 bytes

  { OpeningReceiver dropped = std::move(rx).value(); }  // the window closed meanwhile
  // Released after the receiver is gone, so the finished player has nobody left to go to.
  go.set_value();
  ASSERT_TRUE(openings->wait_for_wakes(1));
  // The refused player was closed at once: its decoding thread got the Stop.
  auto got = openings->feed(kClip).commands_rx.try_receive();
  // try_receive does not wait: the Stop must already be there when the wake comes.
  ASSERT_TRUE(got.value);
  EXPECT_TRUE(std::holds_alternative<Stop>(*got.value));
}

}  // namespace
}  // namespace vexo
