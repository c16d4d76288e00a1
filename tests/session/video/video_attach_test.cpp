// Attaching a camera recording: a GoPro video and VBOX logs read from real files become the
// session or a source of the merge window, with the video window and the status line's
// message; a hand-written VBOX log with a clip beside it whose clock shares no instant with
// the session's is held back with the correction it proposes, unless the remembered VBOX
// offset already brings it onto the session; a file that cannot be read changes nothing.
#include "session/video/video_attach.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "session/install/session_install.h"
#include "session/video/camera_files_support.h"
#include "session/video/camera_note_text.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"
#include "tools/sample_session.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::kCameraStartUtc;

const fs::path kKarma = VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4";
// Its telemetry has no absolute clock.
const std::string kKarmaNote =
    "« gpmf-parser_karma.mp4 » : 143 canaux importés — pas d'heure GPS absolue : décalage manuel "
    "à régler · vidéo détectée.";

// Members are built in this order and destroyed in reverse, so the temporary home and the French
// language are in place before the AppState exists and outlast it. Each test gets its own set, so
// sessions, merge entries and preferences start afresh.
class VideoAttach : public ::testing::Test {
 protected:
  VideoAttach() { s.view.tabs.push_back(new_panel_tab("Panneau 1")); }
  // A failed ASSERT here leaves only this helper, not the test that called it; the checks that
  // follow would then run on the wrong session.
  void open_session(Dataset ds) { ASSERT_TRUE(install_session(s, std::move(ds), std::nullopt)); }
  std::string note() const { return s.status.status_note ? s.status.status_note->text : "(none)"; }
  // The entry must exist, or at() throws, and the name must be one of its channels.
  const Channel& entry_channel(std::size_t entry, const std::string& name) const {
    const Dataset& ds = s.dialogs.merge.entries.at(entry).dataset;
    return ds.channels.at(*find_channel_exact(ds, name));
  }

  testing::TempHome home;
  ScopedLang lang{Lang::Fr};
  TempDir dir{"vexo_attach"};
  AppState s;
};

TEST_F(VideoAttach, GoproVideoWithoutSessionBecomesTheSession) {
  // An error left from an earlier action must be gone after a successful opening, as checked
  // below.
  s.status.error_text = "shown before";
  open_camera_recording(s, kKarma);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(fs::path(s.loaded.session->source), kKarma);
  // A lower bound, because the session may hold more channels than were imported; the merge entry
  // of the next test holds exactly 143.
  EXPECT_GE(s.loaded.session->channels.size(), 143u);
  ASSERT_TRUE(s.media.video);
  EXPECT_EQ(s.media.video->path, kKarma);
  // With no absolute clock in the telemetry, the video has no epoch either.
  EXPECT_FALSE(s.media.video->epoch_utc);
  EXPECT_FALSE(s.media.video->spherical);
  EXPECT_EQ(s.media.video->views.size(), 1u);
  EXPECT_FALSE(s.media.disjoint);
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
  EXPECT_FALSE(s.status.error_text);
  ASSERT_TRUE(s.status.status_note);
  EXPECT_EQ(s.status.status_note->text, kKarmaNote);
  EXPECT_FALSE(s.status.status_note->warning);
}

// A session of any clock: the camera has none, so no overlap is tested.
TEST_F(VideoAttach, GoproVideoBesideASessionIsOfferedToTheMerge) {
  for (const bool clocked : {false, true}) {
    SCOPED_TRACE(clocked);
    // Built again on each pass, because the dataset is moved into the session below.
    SampleSession sample = make_sample_session();
    if (clocked) sample.dataset.epoch_utc = kCameraStartUtc;
    // Copied before the move, to show later that the open session was not replaced by the camera.
    const std::string base = sample.dataset.source;
    open_session(std::move(sample.dataset));
    // The entry of the first pass would otherwise still be there and the count below would be 2.
    s.dialogs.merge.entries.clear();
    open_camera_recording(s, kKarma);
    EXPECT_EQ(s.loaded.session->source, base);
    ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
    const MergeEntry& entry = s.dialogs.merge.entries[0];
    // The entry's name is the file's stem, while file_name keeps the extension.
    EXPECT_EQ(entry.name, "gpmf-parser_karma");
    EXPECT_EQ(entry.file_name, "gpmf-parser_karma.mp4");
    // Without a camera clock there is nothing to align on, even when the session has one, so the
    // offset starts at zero for the user to set.
    EXPECT_EQ(entry.offset_s, 0.0);
    EXPECT_EQ(fs::path(entry.dataset.source), kKarma);
    EXPECT_EQ(entry.dataset.channels.size(), 143u);
    EXPECT_TRUE(s.dialogs.merge.open);
    ASSERT_TRUE(s.media.video);
    EXPECT_EQ(s.media.video->path, kKarma);
    EXPECT_EQ(note(), kKarmaNote);
  }
}

// Their videos are not beside them: each log alone becomes the session, with no window.
TEST_F(VideoAttach, RealVboxLogsWithoutTheirVideosBecomeTheSessionAlone) {
  struct Case {
    const char* file;
    std::size_t channels;
  } cases[] = {
      {"thaabomb_sample.vbo", 10},
      {"b-stead_test.vbo", 15},
      {"Lumbrer_Example_File.VBO", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A window left from before goes: it showed another recording.
    s.media.video = new_video_window(VideoSource{.path = "/old/clip.mp4"});
    const fs::path log = fs::path(VEXO_REALDATA_DIR "/vbo") / c.file;
    open_camera_recording(s, log);
    ASSERT_TRUE(s.loaded.session);
    EXPECT_EQ(fs::path(s.loaded.session->source), log);
    EXPECT_FALSE(s.media.video);
    EXPECT_FALSE(s.media.disjoint);
    // The note ends after the alignment part: the words about a video appear only when one was
    // found.
    EXPECT_EQ(note(), fmt::format("« {} » : {} canaux importés — alignement automatique sur "
                                  "l'heure GPS.",
                                  c.file, c.channels));
    // The next log replaces this one as the session, none goes to the merge.
    close_session(s, false);
  }
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
}

TEST_F(VideoAttach, VboxLogWithItsClipBecomesTheSessionWithItsVideo) {
  const fs::path log = testing::write_camera_log(dir);
  open_camera_recording(s, log);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.loaded.session->epoch_utc, kCameraStartUtc);
  ASSERT_TRUE(s.media.video);
  // The clip is found beside the log, in the same temporary directory.
  EXPECT_EQ(s.media.video->path, dir / "run_0001.mp4");
  // The video carries the log's clock as well as its own offset, so both must agree with the
  // session for the picture to follow the data.
  EXPECT_EQ(s.media.video->epoch_utc, kCameraStartUtc);
  EXPECT_EQ(s.media.video->offset_s, 2.0);  // its avitime at the first row
  EXPECT_EQ(note(),
            "« run.vbo » : 7 canaux importés — alignement automatique sur l'heure GPS "
            "· vidéo détectée.");
}

TEST_F(VideoAttach, VboxLogWhoseClipIsMissingIsTheSessionAlone) {
  // The false leaves the clip unwritten. The log keeps its clock all the same, so the session has
  // an epoch but no video window opens.
  open_camera_recording(s, testing::write_camera_log(dir, false));
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.loaded.session->epoch_utc, kCameraStartUtc);
  EXPECT_FALSE(s.media.video);
  EXPECT_EQ(note(), "« run.vbo » : 7 canaux importés — alignement automatique sur l'heure GPS.");
}

// The two numbers measure different things: offset_h comes from the distance between the two
// starts, gap_s is the empty time between the two spans. In the first case the starts are 7620 s
// apart, which gives -2 h, but the session fills 3600 s of that, so the gap is 4020 s. Worked out
// from the gap, the proposal would have been only -1 h.
struct DisjointCase {
  const char* what;
  double session_start_utc;
  double offset_h;
  double gap_s;
};

// The last case has a gap of zero: the session ends at the very instant the camera starts, and
// spans that only touch are held back like those far apart.
TEST_F(VideoAttach, ClocksWithoutACommonInstantHoldTheRecordingBack) {
  const DisjointCase cases[] = {
      // The camera starts 2 h 7 min after the session's start; the session lasts an hour.
      {"2 h 7 min later", kCameraStartUtc - 7620, -2.0, 7620 - 3600},
      {"1 h 59 min earlier", kCameraStartUtc + 7140, 2.0, 7140 - testing::kCameraLengthS},
      {"the session ends when the camera starts", kCameraStartUtc - 3600, -1.0, 0.0},
  };
  // One log serves all the cases; only the session's start moves around it.
  const fs::path log = testing::write_camera_log(dir);
  for (const DisjointCase& c : cases) {
    SCOPED_TRACE(c.what);
    open_session(testing::clocked_session(c.session_start_utc));
    // Cleared so that the check below proves that holding a recording back opens no video window.
    s.media.video.reset();
    // Being held back is not a failure, and it also wipes an error shown earlier.
    s.status.error_text = "shown before";
    open_camera_recording(s, log);
    ASSERT_TRUE(s.media.disjoint);
    const DisjointVideoState& held = *s.media.disjoint;
    EXPECT_EQ(held.offset_h, c.offset_h);
    EXPECT_EQ(held.gap_s, c.gap_s);
    EXPECT_EQ(held.camera_name, "run.vbo");
    EXPECT_EQ(held.session_name, "base run.csv");
    // The clocked test session lasts an hour, so its span ends 3600 s after its start.
    EXPECT_EQ(held.session_span, (UtcSpan{c.session_start_utc, c.session_start_utc + 3600}));
    EXPECT_EQ(held.camera_span,
              (UtcSpan{kCameraStartUtc, kCameraStartUtc + testing::kCameraLengthS}));
    EXPECT_TRUE(held.is_vbox);
    // Ticked because the log is a VBOX one and each proposal here, 1 or 2 h, is small enough for a
    // clock setting.
    EXPECT_TRUE(held.remember);
    // The whole import is kept with its clip, so that the outcome chosen later can use it without
    // reading the file again.
    ASSERT_TRUE(held.import.video);
    EXPECT_EQ(held.import.video->path, dir / "run_0001.mp4");
    // Nothing is combined meanwhile.
    EXPECT_EQ(s.loaded.session->source, "/logs/base run.csv");
    EXPECT_TRUE(s.dialogs.merge.entries.empty());
    EXPECT_FALSE(s.dialogs.merge.open);
    EXPECT_FALSE(s.media.video);
    EXPECT_FALSE(s.status.error_text);
  }
}

TEST_F(VideoAttach, ANewDisjointRecordingReplacesTheOneHeld) {
  const fs::path log = testing::write_camera_log(dir);
  open_session(testing::clocked_session(kCameraStartUtc - 7620));
  open_camera_recording(s, log);
  ASSERT_TRUE(s.media.disjoint);
  s.media.disjoint->offset_h = 5.0;  // edited in the window
  // The same log opened again starts from a new proposal: the starts are 7620 s apart, which
  // rounds to -2 h, and the edited 5 h is lost.
  open_camera_recording(s, log);
  ASSERT_TRUE(s.media.disjoint);
  EXPECT_EQ(s.media.disjoint->offset_h, -2.0);
}

// The logger's clock was 2 h behind last time: this log is moved before the test and merges.
TEST_F(VideoAttach, RememberedVboxOffsetMovesTheLogBeforeTheTest) {
  s.prefs.user.vbo_utc_offset_h = 2.0;
  // Unmoved, the log would start 7140 s before the session and be held back, as in the second
  // disjoint case. Moved by 2 h it starts 60 s after the session does, inside its hour.
  open_session(testing::clocked_session(kCameraStartUtc + 7140));
  open_camera_recording(s, testing::write_camera_log(dir));
  EXPECT_FALSE(s.media.disjoint);
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  const MergeEntry& entry = s.dialogs.merge.entries[0];
  EXPECT_EQ(entry.name, "run");
  EXPECT_EQ(entry.file_name, "run.vbo");
  EXPECT_EQ(entry.dataset.epoch_utc, kCameraStartUtc + 7200);
  // The channel of absolute times has to move with the epoch, or the dataset would give two
  // different clocks for the same sample.
  EXPECT_EQ(entry_channel(0, "gps_unix").values.front(), kCameraStartUtc + 7200);
  ASSERT_TRUE(s.media.video);
  // The video moves by the same 2 h, otherwise it would part from its own log.
  EXPECT_EQ(s.media.video->epoch_utc, kCameraStartUtc + 7200);
  EXPECT_TRUE(s.dialogs.merge.open);
}

// Only VBOX logs: a camera's clock has nothing to do with the logger's setting. A log's
// extension counts in any letter case.
TEST_F(VideoAttach, RememberedVboxOffsetMovesOnlyVboxLogs) {
  s.prefs.user.vbo_utc_offset_h = 2.0;
  const fs::path gopro = testing::write_clocked_gopro(dir);
  // The recording starts 60 s into the session on its own clock. Had the remembered 2 h been
  // added, it would start after the session's hour and be held back, so the absence of a window
  // shows that it was left alone.
  open_session(testing::clocked_session(testing::kGoproStartUtc - 60));
  open_camera_recording(s, gopro);
  EXPECT_FALSE(s.media.disjoint);
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  // A tolerance of a millisecond, where the VBOX epochs are compared exactly.
  EXPECT_NEAR(*s.dialogs.merge.entries[0].dataset.epoch_utc, testing::kGoproStartUtc, 1e-3);

  const fs::path upper = dir / "RUN.VBO";
  // The same log under an upper-case name; it must be moved like the lower-case one, from 7140 s
  // before the session to 60 s after its start.
  fs::copy_file(testing::write_camera_log(dir), upper);
  open_session(testing::clocked_session(kCameraStartUtc + 7140));
  // Removes the GoPro entry, so that entry 0 below is the log.
  s.dialogs.merge.entries.clear();
  open_camera_recording(s, upper);
  EXPECT_FALSE(s.media.disjoint);
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  EXPECT_EQ(s.dialogs.merge.entries[0].dataset.epoch_utc, kCameraStartUtc + 7200);
}

TEST_F(VideoAttach, GoproRecordingHeldBackIsNoVboxLog) {
  open_session(testing::clocked_session(testing::kGoproStartUtc + 7200));
  open_camera_recording(s, testing::write_clocked_gopro(dir));
  ASSERT_TRUE(s.media.disjoint);
  EXPECT_EQ(s.media.disjoint->camera_name, "GH010007.MP4");
  EXPECT_FALSE(s.media.disjoint->is_vbox);
  // Two hours could well be a clock setting, yet the option stays off: the remembered offset
  // applies to VBOX logs alone.
  EXPECT_FALSE(s.media.disjoint->remember);
  EXPECT_EQ(s.media.disjoint->offset_h, 2.0);
}

TEST_F(VideoAttach, UnreadableFileOnlyShowsWhy) {
  // A session, a window, an error and a note are all set first, so that each can be seen to
  // survive or change.
  open_session(testing::clocked_session(kCameraStartUtc));
  s.media.video = new_video_window(VideoSource{.path = "/old/clip.mp4"});
  const fs::path bad = dir / "broken.vbo";
  std::ofstream(bad) << "hello\n";
  s.status.error_text = "an earlier error";
  s.status.status_note = StatusNote{"kept", false};
  open_camera_recording(s, bad);
  // Only the error is replaced. The words around the file's path follow the language, while the
  // reader's own reason is appended in English.
  EXPECT_EQ(s.status.error_text, "Journal VBOX illisible « " + bad.string() +
                                     " » : no [data] section: this is not a VBO log");
  // The earlier note stays, since nothing was imported that could replace it.
  EXPECT_EQ(note(), "kept");
  EXPECT_EQ(s.loaded.session->source, "/logs/base run.csv");
  ASSERT_TRUE(s.media.video);
  EXPECT_EQ(s.media.video->path, "/old/clip.mp4");
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
  EXPECT_FALSE(s.media.disjoint);
}

TEST_F(VideoAttach, CommandAsksForOneCameraFilterAndCancelChangesNothing) {
  struct Case {
    Lang lang;
    const char* filter;
  } cases[] = {{Lang::Fr, "Vidéo GoPro / VBOX"}, {Lang::En, "GoPro / VBOX video"}};
  for (const Case& c : cases) {
    lang.set(c.lang);
    fw::testing::ScriptedFileDialogs dialogs;
    // The reply is scripted before the command runs, because the command asks for the file while
    // it runs.
    dialogs.cancel();
    open_gopro_vbox_video(s, &dialogs);
    // Exactly one question: a cancelled dialog must not be followed by another.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].kind, fw::testing::DialogKind::Open);
    EXPECT_EQ(
        dialogs.asked()[0].filters,
        (std::vector<fw::FileFilter>{{c.filter, {"360", "mp4", "mov", "lrv", "vbo", "avi"}}}));
    EXPECT_FALSE(s.loaded.session);
    EXPECT_FALSE(s.status.status_note);
  }
  fw::testing::ScriptedFileDialogs dialogs;
  // The cancelled rounds left the state empty, so this answer goes through the same opening as a
  // file given directly.
  dialogs.answer(kKarma);
  open_gopro_vbox_video(s, &dialogs);
  EXPECT_TRUE(s.media.video);
}

// A path that ends in a slash, or is empty, has no file name, and the bytes FF FE are not valid
// UTF-8 and could not be shown; each falls back to "video". Accents and spaces are kept as they
// are.
TEST(CameraFileName, TheChosenFileNameOrVideo) {
  const std::pair<fs::path, const char*> cases[] = {
      {"/cam/GX010042.MP4", "GX010042.MP4"},
      {"/cam/Été 2.360", "Été 2.360"},
      {"/cam/", "video"},
      {"", "video"},
      {"/cam/\xff\xfe.mp4", "video"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(camera_file_name(path), name) << path;
}

// Builds an import without reading a file. The second argument says two things: empty means no
// video at all, a value means a video that is spherical or not. The clock goes to both the dataset
// and the video, as they would share it in a real recording.
TelemetryImport camera_import(std::optional<double> clock, std::optional<bool> spherical,
                              std::string source = "/cam/clip.mp4") {
  TelemetryImport camera;
  camera.dataset = testing::small_session(5, {"gps_speed_kmh", "gps_lat", "gps_lng"}, source);
  camera.dataset.epoch_utc = clock;
  if (spherical)
    camera.video = VideoSource{.path = source, .epoch_utc = clock, .spherical = *spherical};
  return camera;
}

// The count of 3 is that of the channels made by camera_import, and the name shown is the one
// passed in, not the source path.
TEST(CameraAttachNote, SaysTheClockAndTheVideoInEitherLanguage) {
  struct Case {
    Lang lang;
    std::optional<double> clock;
    std::optional<bool> spherical;  // none: no video
    const char* note;
  } cases[] = {
      {Lang::Fr, 1e9, false,
       "« a.mp4 » : 3 canaux importés — alignement automatique sur l'heure GPS · vidéo détectée."},
      {Lang::Fr, std::nullopt, true,
       "« a.mp4 » : 3 canaux importés — pas d'heure GPS absolue : décalage manuel à régler · "
       "vidéo 360 détectée."},
      {Lang::Fr, 1e9, std::nullopt,
       "« a.mp4 » : 3 canaux importés — alignement automatique sur l'heure GPS."},
      {Lang::En, 1e9, false,
       "“a.mp4”: 3 channels imported — automatic alignment on GPS time · "
       "video detected."},
      {Lang::En, std::nullopt, true,
       "“a.mp4”: 3 channels imported — no absolute GPS clock: manual offset to set · 360 video "
       "detected."},
      {Lang::En, std::nullopt, std::nullopt,
       "“a.mp4”: 3 channels imported — no absolute GPS clock: manual offset to set."},
  };
  for (const Case& c : cases) {
    ScopedLang lang(c.lang);
    // The note is first made as data and only then put into words, in the language set for this
    // pass.
    EXPECT_EQ(camera_note_text(camera_attach_note("a.mp4", camera_import(c.clock, c.spherical))),
              c.note);
  }
}

// The prefix of the camera's channels in the merge comes from its file stem.
TEST_F(VideoAttach, MergePrefixIsTheCameraStemOrVideo) {
  // The colon becomes an underscore, and only the last extension is dropped. An empty path or a
  // stem that is not valid UTF-8 gives "video".
  const std::pair<const char*, const char*> cases[] = {
      {"/cam/lap: one.mp4", "lap_ one"},
      {"/cam/GX01.MP4", "GX01"},
      {"", "video"},
      {"/cam/\xff.mp4", "video"},
  };
  // The session has a clock but the imports below have none, so no overlap is tested and each one
  // reaches the merge.
  open_session(testing::clocked_session(kCameraStartUtc));
  for (const auto& [source, prefix] : cases) {
    // The two names come from different places: the prefix from the source path, file_name from
    // the argument given here.
    attach_session_video(s, camera_import(std::nullopt, std::nullopt, source), "shown name");
    EXPECT_EQ(s.dialogs.merge.entries.back().name, prefix) << source;
    EXPECT_EQ(s.dialogs.merge.entries.back().file_name, "shown name");
  }
  // The entries are not cleared between passes, so the four cases add up and back() is the newest
  // each time.
  EXPECT_EQ(s.dialogs.merge.entries.size(), 4u);
}

// A session without a time base or without a clock takes the camera without any test, and
// the message says whether the camera had a clock.
TEST_F(VideoAttach, SessionWithoutSpanTakesTheCameraUntested) {
  const fs::path log = testing::write_camera_log(dir);
  // The start given here does not matter, as the clock is removed on the next line.
  Dataset no_clock = testing::clocked_session(0.0);
  no_clock.epoch_utc.reset();
  // Its clock is a day before the camera's, so an overlap test would hold the recording back; the
  // merge entry below shows that none took place.
  Dataset no_time = testing::clocked_session(kCameraStartUtc - 86400);
  no_time.time.clear();
  // Each dataset is moved from once, through its pointer, and is not used again.
  for (Dataset* session : {&no_clock, &no_time}) {
    s.loaded.session = std::move(*session);
    // Drops the entry of the first pass, so that the count of 1 holds for both.
    s.dialogs.merge.entries.clear();
    open_camera_recording(s, log);
    EXPECT_FALSE(s.media.disjoint);
    EXPECT_EQ(s.dialogs.merge.entries.size(), 1u);
    // The note speaks of automatic alignment even for the session without a clock, because it
    // describes the camera's clock alone.
    EXPECT_EQ(note(),
              "« run.vbo » : 7 canaux importés — alignement automatique sur l'heure GPS "
              "· vidéo détectée.");
  }
}

}  // namespace
}  // namespace vexo
