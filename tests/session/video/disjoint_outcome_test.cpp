// What the answer to the "Recordings do not overlap" window does with a hand-written VBOX log
// held back against a session 2 h 7 min earlier: corrected, it joins the merge with all its
// clocks moved onto the session (and, asked to, the logger's offset is remembered in the
// preferences file); loaded alone, it replaces the session; kept out or closed, nothing
// changes.
#include "session/video/disjoint_outcome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "app/video/held_back_log_support.h"
#include "session/video/recording_overlap.h"
#include "session/video/video_attach.h"
#include "settings/prefs.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::kCameraStartUtc;

const char* const kLogNote =
    "« run.vbo » : 7 canaux importés — alignement automatique sur l'heure GPS · vidéo détectée.";

class DisjointOutcome : public ::testing::Test, protected testing::HeldBackLog {
 protected:
  const MergeEntry& only_entry() const {
    EXPECT_EQ(s.dialogs.merge.entries.size(), 1u);
    return s.dialogs.merge.entries.at(0);
  }
  double first_value(const Dataset& ds, const char* name) const {
    return ds.channels.at(*find_channel_exact(ds, name)).values.front();
  }
};

TEST_F(DisjointOutcome, CorrectionMovesEveryClockOntoTheSessionAndMerges) {
  // Replaced, not added to: a value set since the log was read.
  s.prefs.user.vbo_utc_offset_h = 0.75;
  apply_disjoint_outcome(s, {.correct_and_merge = true}, true);
  EXPECT_FALSE(s.media.disjoint);
  const MergeEntry& entry = only_entry();
  EXPECT_EQ(entry.dataset.epoch_utc, kCameraStartUtc - 7200);
  EXPECT_EQ(first_value(entry.dataset, "gps_unix"), kCameraStartUtc - 7200);
  // The time of day the logger wrote stays as it was.
  EXPECT_EQ(first_value(entry.dataset, "gps_utc"), 36000.0);
  EXPECT_TRUE(s.dialogs.merge.open);
  // Aligned now: the camera's span lies within the session's.
  const auto camera = recording_utc_span(entry.dataset);
  const auto session = recording_utc_span(*s.loaded.session);
  ASSERT_TRUE(camera && session);
  EXPECT_EQ(span_overlap_s(*camera, *session), testing::kCameraLengthS);
  ASSERT_TRUE(s.media.video);
  EXPECT_EQ(s.media.video->epoch_utc, kCameraStartUtc - 7200);
  EXPECT_EQ(s.media.video->path, dir / "run_0001.mp4");
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, -2.0);
  EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, -2.0);
  EXPECT_EQ(note(), std::string(kLogNote) + " Horloge décalée de -2 h.");
  EXPECT_FALSE(s.status.status_note->warning);
}

TEST_F(DisjointOutcome, UntickedRememberLeavesThePreferences) {
  s.media.disjoint->remember = false;
  apply_disjoint_outcome(s, {.correct_and_merge = true}, true);
  EXPECT_EQ(only_entry().dataset.epoch_utc, kCameraStartUtc - 7200);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);
  EXPECT_FALSE(fs::exists(prefs_file_path()));
}

TEST_F(DisjointOutcome, OffsetAsEditedInEitherLanguage) {
  struct Case {
    Lang lang;
    double offset_h;
    double moved_s;
    const char* suffix;
  } cases[] = {
      {Lang::En, -0.5, -1800, " Clock shifted by -0.5 h."},
      {Lang::Fr, 5.75, 20700, " Horloge décalée de +5.75 h."},
      // No time moves, and the video is attached all the same.
      {Lang::En, 0.0, 0, " Clock shifted by +0 h."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    lang.set(c.lang);
    s.dialogs.merge.entries.clear();
    open_camera_recording(s, testing::write_camera_log(dir));
    ASSERT_TRUE(s.media.disjoint);
    s.media.disjoint->offset_h = c.offset_h;
    s.media.disjoint->remember = false;
    apply_disjoint_outcome(s, {.correct_and_merge = true}, true);
    EXPECT_EQ(only_entry().dataset.epoch_utc, kCameraStartUtc + c.moved_s);
    ASSERT_TRUE(s.media.video);
    EXPECT_EQ(s.media.video->epoch_utc, kCameraStartUtc + c.moved_s);
    ASSERT_TRUE(s.status.status_note);
    EXPECT_TRUE(s.status.status_note->text.ends_with(c.suffix)) << s.status.status_note->text;
  }
}

TEST(ClockShiftedSuffix, SignAlwaysAndNoTrailingZeros) {
  struct Case {
    Lang lang;
    double hours;
    const char* text;
  } cases[] = {
      {Lang::Fr, 2.0, " Horloge décalée de +2 h."},  {Lang::Fr, -2.0, " Horloge décalée de -2 h."},
      {Lang::En, -0.5, " Clock shifted by -0.5 h."}, {Lang::En, 0.25, " Clock shifted by +0.25 h."},
      {Lang::En, 14.0, " Clock shifted by +14 h."},
  };
  for (const Case& c : cases) {
    ScopedLang lang(c.lang);
    EXPECT_EQ(clock_shifted_suffix(c.hours), c.text);
  }
}

// Without a `gps_unix` channel only the UTC clocks move.
TEST_F(DisjointOutcome, CorrectionWithoutGpsUnixMovesTheClocksOnly) {
  DisjointVideoState& held = *s.media.disjoint;
  std::erase_if(held.import.dataset.channels,
                [](const Channel& c) { return c.name == "gps_unix"; });
  apply_disjoint_outcome(s, {.correct_and_merge = true}, true);
  EXPECT_EQ(only_entry().dataset.epoch_utc, kCameraStartUtc - 7200);
  EXPECT_FALSE(find_channel_exact(only_entry().dataset, "gps_unix"));
}

TEST_F(DisjointOutcome, LoadingTheVideoAloneReplacesTheSession) {
  apply_disjoint_outcome(s, {.load_video_alone = true}, true);
  EXPECT_FALSE(s.media.disjoint);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(fs::path(s.loaded.session->source), dir / "run.vbo");
  EXPECT_EQ(s.loaded.session->epoch_utc, kCameraStartUtc);  // not corrected
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
  ASSERT_TRUE(s.media.video);
  EXPECT_EQ(s.media.video->path, dir / "run_0001.mp4");
  EXPECT_EQ(note(), kLogNote);
}

TEST_F(DisjointOutcome, KeepingTheOpenDataOrClosingDropsTheRecording) {
  struct Case {
    const char* what;
    DisjointRequests requests;
    bool open;
  } cases[] = {
      {"keep", {.keep_open_data = true}, true},
      {"closed by the title bar", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_camera_recording(s, testing::write_camera_log(dir));
    ASSERT_TRUE(s.media.disjoint);
    apply_disjoint_outcome(s, c.requests, c.open);
    expect_session_alone();
    EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);
  }
}

TEST_F(DisjointOutcome, WithoutAnAnswerTheRecordingWaits) {
  apply_disjoint_outcome(s, {}, true);
  ASSERT_TRUE(s.media.disjoint);
  EXPECT_EQ(s.media.disjoint->offset_h, -2.0);
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
}

// One answer a frame, the correction first.
TEST_F(DisjointOutcome, CorrectionWinsOverTheOtherAnswers) {
  s.media.disjoint->remember = false;  // so that the log is held back again below
  apply_disjoint_outcome(
      s, {.correct_and_merge = true, .load_video_alone = true, .keep_open_data = true}, false);
  EXPECT_EQ(s.loaded.session->source, "/logs/base run.csv");
  EXPECT_EQ(only_entry().dataset.epoch_utc, kCameraStartUtc - 7200);
  open_camera_recording(s, testing::write_camera_log(dir));
  ASSERT_TRUE(s.media.disjoint);
  apply_disjoint_outcome(s, {.load_video_alone = true, .keep_open_data = true}, false);
  EXPECT_EQ(fs::path(s.loaded.session->source), dir / "run.vbo");
}

}  // namespace
}  // namespace vexo
