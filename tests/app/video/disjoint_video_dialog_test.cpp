// The "Recordings do not overlap" window in headless frames, hosted by its frame step, over a
// hand-written VBOX log held back against a session 2 h 7 min earlier: what it shows, the
// correction button (dimmed at 0, the offset typed in, the VBOX option unticked), the two
// other choices and the title bar's close button, each carried out after the window.
#include "app/video/disjoint_video_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "VexoFramework/testing/headless.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/shell/app_update.h"
#include "app/video/held_back_log_support.h"
#include "session/video/video_attach.h"
#include "settings/prefs.h"
#include "testing/headless_typing.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using fw::testing::HeadlessUi;
using testing::kCameraStartUtc;

// Dear ImGui takes a window's identity from "###" on, so the title before it can change with the
// language while the window stays the same. Lookups here use the whole string, which is why the
// English test spells out its own title.
const char* const kTitle = "Enregistrements sans recouvrement###vexo_disjoint_video";

// The held-back state is a base class and the headless interface a member. The state is therefore
// complete before the interface exists, and the interface is destroyed first.
class DisjointVideoWindow : public ::testing::Test, protected testing::HeldBackLog {
 protected:
  // Plays the part of the program's frame step: draw the window while a recording waits, then
  // carry out the answer once the window is done. `open` starts true in each frame, so a close
  // counts for the frame in which it happens.
  std::function<void()> body() {
    return [this] {
      if (!s.media.disjoint) return;
      bool open = true;
      const DisjointRequests answer = show_disjoint_video_window(*s.media.disjoint, open);
      apply_disjoint_outcome(s, answer, open);
    };
  }
  // A new window is measured, hidden, in its first frame.
  void show() { ui.frames(3, body()); }
  // The frame after the click draws the state the answer left behind. Without it, a test that
  // looks for a vanished window or row would still see the previous drawing.
  void click_text(std::string_view text) {
    ui.click(testing::text_centre(ui, text), body());
    ui.frame(body());
  }
  // Tests also pass just the beginning of a label, such as "Retenir ce décalage", so a text looked
  // for as absent must not begin another label on screen.
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }

  HeadlessUi ui;
};

// The figures follow from the fixture: the session starts 7620 s before the log's 10:00:00, at
// 07:53:00, and lasts an hour. From its end at 08:53:00 to 10:00:00 there are 67 min. The proposed
// −2 h would start the log at 08:00:00, inside the session.
TEST_F(DisjointVideoWindow, ShowsBothRecordingsTheGapAndTheProposedOffset) {
  show();
  const ImRect window = ui.window_rect(kTitle);
  EXPECT_FLOAT_EQ(window.GetWidth(), 560.0f);
  for (const char* text : {
           "Cette vidéo et le fichier ouvert n'ont aucun instant en commun",
           "Fichier ouvert",
           "base run.csv   12/05/2023 07:53:00 → 08:53:00 UTC",
           "run.vbo   12/05/2023 10:00:00 → 10:00:10 UTC",
           "Écart",
           "67 min",
           "Corrigez le décalage, et la fusion redevient possible.",
           "Décalage à appliquer à la vidéo",
           "−2 h",
           "Corriger et fusionner",
           "Retenir ce décalage pour les prochains journaux VBOX",
           "Ou, s'il s'agit vraiment de deux moments différents :",
           "Charger la vidéo et ses données",
           "Garder les données ouvertes",
       }) {
    EXPECT_TRUE(drawn(text)) << text;
  }
  for (const char* icon : {"clock", "film", "chart-column"})
    EXPECT_EQ(testing::icon_rects(ui, icon).size(), 1u) << icon;
  // Nothing was answered: the recording waits.
  EXPECT_TRUE(s.media.disjoint);
}

// The language changes after the log was held back but before the first frame, so the texts must
// be chosen when the window is drawn and not when the recording is stored.
TEST_F(DisjointVideoWindow, EnglishTexts) {
  lang.set(Lang::En);
  show();
  EXPECT_GT(ui.window_rect("Recordings do not overlap###vexo_disjoint_video").GetWidth(), 0.0f);
  for (const char* text : {"Open file", "Video", "Gap", "Offset to apply to the video",
                           "Correct and merge", "Remember this offset for the next VBOX logs",
                           "Load the video and its data", "Keep the open data"}) {
    EXPECT_TRUE(drawn(text)) << text;
  }
}

// The option belongs to VBOX logs only.
TEST_F(DisjointVideoWindow, GoproRecordingHasNoRememberOption) {
  // Just the flag changes, and the held log stays the same VBOX one, so the missing row can come
  // from nothing else.
  s.media.disjoint->is_vbox = false;
  show();
  EXPECT_TRUE(drawn("Corriger et fusionner"));
  EXPECT_FALSE(drawn("Retenir ce décalage"));
}

// Relies on the option being ticked from the start: nothing here touches it, yet the preference
// ends up at -2.
TEST_F(DisjointVideoWindow, CorrectAndMergeShiftsTheVideoAndRemembersTheOffset) {
  show();
  click_text("Corriger et fusionner");
  EXPECT_FALSE(s.media.disjoint);
  EXPECT_TRUE(ui.window_rect(kTitle).GetWidth() == 0.0f);
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  // -2 h is -7200 s. The merge entry and the attached video must move by the same amount, or the
  // picture would no longer match its own data.
  EXPECT_EQ(s.dialogs.merge.entries[0].dataset.epoch_utc, kCameraStartUtc - 7200);
  ASSERT_TRUE(s.media.video);
  EXPECT_EQ(s.media.video->epoch_utc, kCameraStartUtc - 7200);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, -2.0);
  EXPECT_TRUE(note().ends_with(" Horloge décalée de -2 h.")) << note();
}

TEST_F(DisjointVideoWindow, TypedOffsetAndUntickedOptionAreWhatTheCorrectionUses) {
  show();
  // The field shows a typographic minus sign, which the lookup has to use, while the typed text
  // has a plain hyphen and a French decimal comma. "-0,5" must read as -0.5.
  testing::type_into_field(ui, body(), testing::text_centre(ui, "−2 h"), 2, "-0,5");
  EXPECT_EQ(s.media.disjoint->offset_h, -0.5);
  click_text("Retenir ce décalage pour les prochains journaux VBOX");
  EXPECT_FALSE(s.media.disjoint->remember);
  click_text("Corriger et fusionner");
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  // Half an hour is 1800 s, which puts the log at 09:30:00, still after the session's end at
  // 08:53:00. The entry is added all the same: the correction takes the offset as typed.
  EXPECT_EQ(s.dialogs.merge.entries[0].dataset.epoch_utc, kCameraStartUtc - 1800);
  // With the option unticked the shift applies to this log alone, and the stored preference keeps
  // its starting value.
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);
  EXPECT_TRUE(note().ends_with(" Horloge décalée de -0.5 h.")) << note();
}

// A dimmed button must swallow the click: the recording is still held, nothing joins the merge and
// the window stays up.
TEST_F(DisjointVideoWindow, CorrectionIsDimmedAtZero) {
  s.media.disjoint->offset_h = 0.0;
  show();
  click_text("Corriger et fusionner");
  ASSERT_TRUE(s.media.disjoint);
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
  EXPECT_GT(ui.window_rect(kTitle).GetWidth(), 0.0f);
}

// The log takes the place of the open session instead of going through the merge, so the session's
// source becomes the log file itself.
TEST_F(DisjointVideoWindow, LoadingTheVideoAloneMakesItTheSession) {
  show();
  click_text("Charger la vidéo et ses données");
  EXPECT_FALSE(s.media.disjoint);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(fs::path(s.loaded.session->source), dir / "run.vbo");
  ASSERT_TRUE(s.media.video);
  EXPECT_TRUE(note().starts_with("« run.vbo » : 7 canaux importés")) << note();
}

TEST_F(DisjointVideoWindow, KeepingTheOpenDataDropsTheVideo) {
  show();
  click_text("Garder les données ouvertes");
  expect_session_alone();
}

// The title bar's button must end in the same state as "Garder les données ouvertes". The state is
// checked right after the click, and one more frame is needed before the window's rectangle is
// gone.
TEST_F(DisjointVideoWindow, ClosingByTheTitleBarDropsTheVideo) {
  show();
  ui.click(testing::close_button_centre(ui, kTitle), body());
  expect_session_alone();
  ui.frame(body());
  EXPECT_EQ(ui.window_rect(kTitle).GetWidth(), 0.0f);
}

TEST_F(DisjointVideoWindow, HoverTextsSayWhatEachControlDoes) {
  struct Case {
    const char* over;
    const char* hover;
  } cases[] = {
      {"−2 h", "En heures, par quarts d'heure"},
      {"Corriger et fusionner", "Décale l'horloge de la vidéo, puis l'ajoute à la fusion"},
      {"Retenir ce décalage", "L'horloge d'un enregistreur ne change pas d'une séance à l'autre"},
      {"Charger la vidéo et ses données", "Le fichier ouvert est refermé"},
      {"Garder les données ouvertes", "Rien ne change : la vidéo est abandonnée"},
  };
  show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.over);
    ui.mouse_move(testing::text_centre(ui, c.over));
    ui.frames(40, body());  // past the hover delay
    EXPECT_TRUE(drawn(c.hover));
    // Leaving the control for a corner makes its hover text go away, so that a text found for the
    // next control can't be left over from this one.
    ui.mouse_move({1, 1});
    ui.frames(2, body());
    EXPECT_FALSE(drawn(c.hover));
  }
}

// A log the remembered offset moved says by how much, and the window forgets it: the log is
// back on its own clock (still apart from the session here, so held again) and the row goes.
TEST_F(DisjointVideoWindow, ARememberedOffsetIsShownAndForgotten) {
  // A shift of 38445 h, about 1602 days later, leaves the log far from the session, so it is held
  // back again and the window has something to show.
  s.prefs.user.vbo_utc_offset_h = 38445.0;
  // The fixture opened its log with no offset remembered. The file has to be opened again for the
  // preference to act on it.
  open_camera_recording(s, testing::write_camera_log(dir));
  ASSERT_TRUE(s.media.disjoint);
  show();
  EXPECT_TRUE(drawn("Décalage retenu déjà appliqué à ce journal : +38445 h"));
  EXPECT_EQ(testing::icon_rects(ui, "undo-2").size(), 1u);
  click_text("Oublier ce décalage");
  ASSERT_TRUE(s.media.disjoint);
  // Forgetting undoes the whole shift: the log regains its original start, and the proposal is
  // again the -2 h worked out from that start.
  EXPECT_EQ(s.media.disjoint->remembered_h, 0.0);
  EXPECT_EQ(s.media.disjoint->offset_h, -2.0);
  EXPECT_EQ(s.media.disjoint->import.dataset.epoch_utc, kCameraStartUtc);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);
  // Reading the preferences back from the file shows that the forgotten offset was saved and not
  // just cleared in memory.
  EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, 0.0);
  ui.frames(2, body());
  EXPECT_FALSE(drawn("Décalage retenu déjà appliqué"));
  EXPECT_FALSE(drawn("Oublier ce décalage"));

  lang.set(Lang::En);
  // -0.5 h brings the log to 09:30:00, still past the session's end at 08:53:00, so this one is
  // held back too.
  s.prefs.user.vbo_utc_offset_h = -0.5;
  open_camera_recording(s, testing::write_camera_log(dir));
  ui.frames(2, body());
  EXPECT_TRUE(drawn("Remembered offset already applied to this log: -0.5 h"));
  EXPECT_TRUE(drawn("Forget this offset"));
}

// The program's frame hosts the window among its dialogs, and carries out its answer.
TEST_F(DisjointVideoWindow, TheFrameShowsTheWindowWhileARecordingWaits) {
  const auto frame = [this] { app_update(s); };
  ui.frames(3, frame);
  EXPECT_GT(ui.window_rect(kTitle).GetWidth(), 0.0f);
  ui.click(testing::text_centre(ui, "Garder les données ouvertes"), frame);
  ui.frames(2, frame);
  EXPECT_FALSE(s.media.disjoint);
  EXPECT_EQ(ui.window_rect(kTitle).GetWidth(), 0.0f);
}

}  // namespace
}  // namespace vexo
