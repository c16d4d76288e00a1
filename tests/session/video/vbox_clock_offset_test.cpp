// The remembered VBOX clock offset is a clock setting. A log held back against a session some
// hours away offers to remember the correction only when a time zone explains it (14 h at
// most); real logs years away from the session are never remembered by default. A remembered
// offset that moves a log says so in the import's note, and forgetting it from the mismatch
// window puts the held log back on its own clock and stores the preferences.
#include "session/video/vbox_clock_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "VexoFramework/testing/headless.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "session/install/session_install.h"
#include "session/shell/prefs_store.h"
#include "session/video/camera_files_support.h"
#include "session/video/disjoint_outcome.h"
#include "session/video/video_attach.h"
#include "session/view/tabs.h"
#include "settings/prefs.h"
#include "testing/scoped_lang.h"
#include "testing/skip_gstreamer_under_tsan.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::kCameraStartUtc;

const char* const kRunVboNote =
    "« run.vbo » : 7 canaux importés — alignement automatique sur l'heure GPS · vidéo détectée.";

class RememberedVboxOffset : public ::testing::Test {
 protected:
  RememberedVboxOffset() { s.view.tabs.push_back(new_panel_tab("Panneau 1")); }
  void open_session(double start_utc) {
    ASSERT_TRUE(install_session(s, testing::clocked_session(start_utc), std::nullopt));
  }
  void remember(double hours) {
    s.prefs.user.vbo_utc_offset_h = hours;
    store_prefs(s);
  }
  std::string note() const { return s.status.status_note ? s.status.status_note->text : "(none)"; }

  testing::TempHome home;
  ScopedLang lang{Lang::Fr};
  TempDir dir{"vexo_vbox_offset"};
  AppState s;
};

TEST(ClockSettingOffset, AtMostFourteenHoursEitherWay) {
  const struct {
    double hours;
    bool setting;
  } cases[] = {
      {1.0, true},
      {-5.5, true},
      {14.0, true},
      {-14.0, true},
      {14.5, false},
      {38445.0, false},
      {-18785.5, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_clock_setting_offset(c.hours), c.setting) << c.hours;
}

// The session starts `hours` after the log: the window proposes that many hours and ticks the
// option only for a time zone's; the correction then remembers it, or leaves the preferences.
TEST_F(RememberedVboxOffset, TheWindowTicksRememberOnlyForAClockSetting) {
  const struct {
    double hours;
    bool ticked;
  } cases[] = {{1.0, true}, {-5.5, true}, {14.0, true}, {14.5, false}, {38445.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hours);
    remember(0.0);
    s.dialogs.merge.entries.clear();
    open_session(kCameraStartUtc + c.hours * 3600.0);
    open_camera_recording(s, testing::write_camera_log(dir));
    ASSERT_TRUE(s.media.disjoint);
    EXPECT_EQ(s.media.disjoint->offset_h, c.hours);
    EXPECT_EQ(s.media.disjoint->remember, c.ticked);
    EXPECT_EQ(s.media.disjoint->remembered_h, 0.0);
    apply_disjoint_outcome(s, {.correct_and_merge = true}, true);
    ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
    EXPECT_EQ(s.dialogs.merge.entries[0].dataset.epoch_utc, kCameraStartUtc + c.hours * 3600.0);
    const double kept = c.ticked ? c.hours : 0.0;
    EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, kept);
    EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, kept);
  }
}

// Real logs against a session of 2023: years apart, corrected all the same, and the next log
// keeps its own clock.
TEST_F(RememberedVboxOffset, RealLogsYearsAwayAreNotRememberedByDefault) {
  for (const char* file : {"thaabomb_sample.vbo", "b-stead_test.vbo", "Lumbrer_Example_File.VBO"}) {
    SCOPED_TRACE(file);
    s.dialogs.merge.entries.clear();
    open_session(kCameraStartUtc);
    open_camera_recording(s, fs::path(VEXO_REALDATA_DIR "/vbo") / file);
    ASSERT_TRUE(s.media.disjoint);
    EXPECT_GT(std::fabs(s.media.disjoint->offset_h), kLargestClockSettingH);
    EXPECT_FALSE(s.media.disjoint->remember);
    apply_disjoint_outcome(s, {.correct_and_merge = true}, true);
    EXPECT_EQ(s.dialogs.merge.entries.size(), 1u);
    EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);
  }
  EXPECT_FALSE(fs::exists(prefs_file_path()));
}

// The logger's clock was 2 h behind last time: the log attached says it was moved, in either
// language, and the note carries the offer to forget it.
TEST_F(RememberedVboxOffset, AnAttachedLogSaysTheRememberedOffsetMovedIt) {
  const struct {
    Lang lang;
    double hours;
    const char* suffix;
  } cases[] = {
      {Lang::Fr, 2.0, " Horloge VBOX décalée de +2 h (décalage retenu)."},
      {Lang::En, -0.5, " VBOX clock shifted by -0.5 h (remembered offset)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    lang.set(c.lang);
    s.prefs.user.vbo_utc_offset_h = c.hours;
    open_session(kCameraStartUtc + c.hours * 3600.0 - 60.0);
    s.dialogs.merge.entries.clear();
    open_camera_recording(s, testing::write_camera_log(dir));
    EXPECT_FALSE(s.media.disjoint);
    ASSERT_TRUE(s.status.status_note);
    EXPECT_TRUE(note().ends_with(c.suffix)) << note();
    EXPECT_EQ(s.status.status_note->remembered_vbo_offset_h, c.hours);
  }
  // A log that no remembered offset moved carries no offer.
  s.prefs.user.vbo_utc_offset_h = 0.0;
  open_session(kCameraStartUtc - 60.0);
  open_camera_recording(s, testing::write_camera_log(dir));
  ASSERT_TRUE(s.status.status_note);
  EXPECT_FALSE(s.status.status_note->remembered_vbo_offset_h);
}

// The note says what was imported and what moved it, not words of one language: a switch
// of language in the next frame rewrites all of it, and what is added later follows too.
TEST_F(RememberedVboxOffset, TheImportNoteFollowsALanguageSwitch) {
  // The whole frames it runs open the camera's video with a real decoder.
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  remember(2.0);
  open_session(kCameraStartUtc + 2.0 * 3600.0 - 60.0);
  open_camera_recording(s, testing::write_camera_log(dir));
  ASSERT_FALSE(s.media.disjoint);
  EXPECT_EQ(note(), std::string(kRunVboNote) + " Horloge VBOX décalée de +2 h (décalage retenu).");

  fw::testing::HeadlessUi ui;
  s.prefs.user.lang = Lang::En;
  ui.frame([&] { app_update(s); });
  EXPECT_EQ(note(),
            "“run.vbo”: 7 channels imported — automatic alignment on GPS time · video detected. "
            "VBOX clock shifted by +2 h (remembered offset).");
  EXPECT_EQ(s.status.status_note->remembered_vbo_offset_h, 2.0);

  forget_vbox_offset(s.prefs, s.analysis.lap_config, s.status);
  s.prefs.user.lang = Lang::Fr;
  ui.frame([&] { app_update(s); });
  EXPECT_EQ(note(), std::string(kRunVboNote) +
                        " Horloge VBOX décalée de +2 h (décalage retenu). Décalage VBOX retenu "
                        "effacé : les prochains journaux VBOX gardent leur propre horloge.");
  EXPECT_FALSE(s.status.status_note->remembered_vbo_offset_h);
}

TEST_F(RememberedVboxOffset, ForgettingClearsItStoresThePreferencesAndSaysSo) {
  remember(38445.0);
  s.status.status_note = StatusNote{"« Lumbrer.VBO » : 50 canaux importés.", false, 38445.0};
  forget_vbox_offset(s.prefs, s.analysis.lap_config, s.status);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);
  EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, 0.0);
  EXPECT_EQ(note(),
            "« Lumbrer.VBO » : 50 canaux importés. Décalage VBOX retenu effacé : les prochains "
            "journaux VBOX gardent leur propre horloge.");
  EXPECT_FALSE(s.status.status_note->remembered_vbo_offset_h);

  ScopedLang en(Lang::En);
  s.status.status_note.reset();
  forget_vbox_offset(s.prefs, s.analysis.lap_config, s.status);
  EXPECT_EQ(note(), "Remembered VBOX offset cleared: the next VBOX logs keep their own clock.");
}

// 4.4 years remembered by mistake: the log from 2023 shows up in 2027, away from the session.
// Forgetting puts it back on its own clock, where it meets the session and joins the merge.
TEST_F(RememberedVboxOffset, ForgettingFromTheWindowPutsTheHeldLogBackOnItsClock) {
  remember(38445.0);
  open_session(kCameraStartUtc - 60.0);
  open_camera_recording(s, testing::write_camera_log(dir));
  ASSERT_TRUE(s.media.disjoint);
  EXPECT_EQ(s.media.disjoint->remembered_h, 38445.0);
  EXPECT_EQ(s.media.disjoint->offset_h, -38445.0);
  EXPECT_FALSE(s.media.disjoint->remember);

  apply_disjoint_outcome(s, {.forget_remembered = true}, true);
  EXPECT_FALSE(s.media.disjoint);
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  EXPECT_EQ(s.dialogs.merge.entries[0].dataset.epoch_utc, kCameraStartUtc);
  ASSERT_TRUE(s.media.video);
  EXPECT_EQ(s.media.video->epoch_utc, kCameraStartUtc);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);
  EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, 0.0);
  EXPECT_EQ(note(), std::string(kRunVboNote) +
                        " Décalage VBOX retenu effacé : les prochains journaux VBOX gardent leur "
                        "propre horloge.");
}

// Still apart once forgotten: the window comes back with the proposal for the log's own clock.
TEST_F(RememberedVboxOffset, ALogStillApartOnceForgottenIsHeldAgain) {
  remember(3.0);
  open_session(kCameraStartUtc + 2 * 3600.0);
  open_camera_recording(s, testing::write_camera_log(dir));
  ASSERT_TRUE(s.media.disjoint);
  EXPECT_EQ(s.media.disjoint->offset_h, -1.0);
  apply_disjoint_outcome(s, {.forget_remembered = true}, true);
  ASSERT_TRUE(s.media.disjoint);
  EXPECT_EQ(s.media.disjoint->offset_h, 2.0);
  EXPECT_EQ(s.media.disjoint->remembered_h, 0.0);
  EXPECT_TRUE(s.media.disjoint->remember);
  EXPECT_EQ(s.media.disjoint->import.dataset.epoch_utc, kCameraStartUtc);
  EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, 0.0);
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
}

}  // namespace
}  // namespace vexo
