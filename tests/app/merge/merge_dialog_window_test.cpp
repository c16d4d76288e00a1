// The merge window in headless frames, hosted by its frame step: files added through the
// scripted open dialog and renamed in the grid, the alignment cells of clocks that differ by a
// time zone or not and the correction button's effect (on a VBOX log, the remembered offset
// and the saved preferences), the removal of the only entry, the merge run on a worker and
// installed once it ends, a failing merge that keeps the list, and a closed session that
// drops the merge under way.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/merge/merge_dialog.h"
#include "app/merge/merge_files_step.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "session/install/session_install.h"
#include "session/shell/prefs_store.h"
#include "session/video/video_attach.h"
#include "settings/prefs.h"
#include "testing/headless_typing.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"
#include "video_model/video_clocks.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;
using fw::testing::ScriptedFileDialogs;

constexpr double kMergeNoon = 43200.0;  // 12:00:00 UTC

class MergeWindow : public ::testing::Test {
 protected:
  MergeWindow() {
    auto d = std::make_unique<ScriptedFileDialogs>();
    dialogs = d.get();
    s.ui->file_dialogs = std::move(d);
    s.loaded.session = testing::small_session(30, {"speed"}, "/logs/base run.csv");
    s.dialogs.merge.open = true;
  }
  std::function<void()> body() {
    // The frame's copy budget is reset before each frame, as the frame step does.
    return [this] { testing::merge_frame(s); };
  }
  void show() { ui.frames(3, body()); }
  // Two frames after the click: the window's height follows a new row one frame late.
  void click(ImVec2 at) {
    ui.click(at, body());
    ui.frames(2, body());
  }
  void click_text(std::string_view text) { click(testing::text_centre(ui, text)); }
  // The button, not the window's title "Fusionner des fichiers" above it.
  void click_merge() {
    const std::vector<ImRect> found = testing::text_rects(ui, "Fusionner");
    ASSERT_GE(found.size(), 2u);
    click(found.back().GetCenter());
  }
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }
  std::size_t drawings(std::string_view text) const { return testing::text_rects(ui, text).size(); }
  std::filesystem::path write_csv(const std::string& sub, const std::string& name) {
    const std::filesystem::path dir = files / sub;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name);
    out << "time,speed,rpm\n";
    for (int i = 0; i <= 20; ++i) out << i * 0.1 << ',' << i << ",3000\n";
    return dir / name;
  }
  void add_entry(std::string name, std::string file_name, std::optional<double> clock) {
    MergeEntry e;
    e.dataset = testing::small_session(10, {"g"}, "/cam/" + file_name);
    e.dataset.epoch_utc = clock;
    e.name = std::move(name);
    e.file_name = std::move(file_name);
    s.dialogs.merge.entries.push_back(std::move(e));
  }
  // Frames until the merge under way has ended (it is small: a few frames at most).
  void until_merged() {
    for (int i = 0; i < 2000 && s.jobs.merge; ++i) {
      ui.frame(body());
      if (s.jobs.merge) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(s.jobs.merge);
    ui.frames(2, body());
  }

  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  TempDir files{"vexo_merge_window"};
  HeadlessUi ui;
  AppState s;
  ScriptedFileDialogs* dialogs = nullptr;
};

TEST_F(MergeWindow, AddsFilesThroughTheOpenDialogAndRenamesThem) {
  show();
  EXPECT_TRUE(drawn("Base"));
  EXPECT_TRUE(drawn("base run.csv"));
  EXPECT_TRUE(drawn("pas d'UTC"));
  EXPECT_FALSE(drawn("Après fusion"));  // no entry: no hint

  // Two files named alike keep the same name; the grid tells them by their rows.
  dialogs->answer(write_csv("a", "lap.csv"));
  dialogs->answer(write_csv("b", "lap.csv"));
  s.status.error_text = "old";
  click_text("Ajouter un fichier…");
  click_text("Ajouter un fichier…");
  ASSERT_EQ(dialogs->asked().size(), 2u);
  EXPECT_EQ(dialogs->asked()[0].filters, merge_file_filters());
  EXPECT_EQ(dialogs->asked()[0].filters[0].name, "Données");
  ASSERT_EQ(s.dialogs.merge.entries.size(), 2u);
  for (const MergeEntry& e : s.dialogs.merge.entries) {
    EXPECT_EQ(e.name, "lap");
    EXPECT_EQ(e.file_name, "lap.csv");
    EXPECT_EQ(e.offset_s, 0.0);
    EXPECT_TRUE(find_channel_exact(e.dataset, "rpm"));
  }
  EXPECT_FALSE(s.status.error_text);
  ui.frames(2, body());
  EXPECT_EQ(drawings("lap.csv"), 2u);
  EXPECT_EQ(drawings("décalage (s)"), 2u);  // neither side has a clock
  EXPECT_TRUE(drawn("Après fusion : Fichier → Sauver fichier V3D pour conserver le tout."));

  // Renaming the second row's prefix: the name fields are the "lap" drawn left of the file
  // names' column.
  const float file_column = testing::text_rects(ui, "lap.csv").at(0).Min.x;
  std::vector<ImRect> fields;
  for (const ImRect& r : testing::text_rects(ui, "lap"))
    if (r.Max.x < file_column) fields.push_back(r);
  ASSERT_EQ(fields.size(), 2u);
  testing::type_into_field(ui, body(), fields[1].GetCenter(), 1, "lap b");
  EXPECT_EQ(s.dialogs.merge.entries[0].name, "lap");
  EXPECT_EQ(s.dialogs.merge.entries[1].name, "lap b");

  // A cancelled dialog changes nothing; an unreadable file says why and changes nothing.
  dialogs->cancel();
  click_text("Ajouter un fichier…");
  EXPECT_EQ(s.dialogs.merge.entries.size(), 2u);
  EXPECT_FALSE(s.status.error_text);
  dialogs->answer(files / "missing.csv");
  click_text("Ajouter un fichier…");
  EXPECT_EQ(s.dialogs.merge.entries.size(), 2u);
  EXPECT_TRUE(s.status.error_text);
  EXPECT_EQ(dialogs->unused_answers(), 0u);
}

// Current file at 12:00:00 UTC: an added file whose clock reads 14:00:03 gets the −2 h
// button; 7010 s gets none (190 s from two hours), 7380 s gets it (exactly 180 s), 120 s none
// (the nearest quarter hour is zero); a file without a clock gets the offset field.
TEST_F(MergeWindow, AlignmentCellsAndTheTimeZoneButton) {
  s.loaded.session->epoch_utc = kMergeNoon;
  add_entry("summer", "summer.csv", kMergeNoon + 7203.0);
  add_entry("near", "near.csv", kMergeNoon + 7010.0);
  add_entry("edge", "edge.csv", kMergeNoon + 7380.0);
  add_entry("close", "close.csv", kMergeNoon + 120.0);
  add_entry("phone", "phone.csv", std::nullopt);
  show();
  EXPECT_TRUE(drawn("horloge UTC ✔"));
  for (const char* cell : {"UTC auto (+7203,00 s)", "UTC auto (+7010,00 s)",
                           "UTC auto (+7380,00 s)", "UTC auto (+120,00 s)"})
    EXPECT_EQ(drawings(cell), 1u) << cell;
  EXPECT_EQ(drawings("-2 h"), 2u);
  EXPECT_EQ(drawings("décalage (s)"), 1u);
  EXPECT_EQ(testing::icon_rects(ui, "trash-2", 13).size(), 5u);

  const std::vector<ImRect> buttons = testing::text_rects(ui, "-2 h");
  click(buttons[0].GetCenter());
  EXPECT_EQ(s.dialogs.merge.entries[0].dataset.epoch_utc, kMergeNoon + 3.0);
  EXPECT_EQ(s.dialogs.merge.entries[2].dataset.epoch_utc, kMergeNoon + 7380.0);
  ASSERT_TRUE(s.status.status_note);
  EXPECT_EQ(s.status.status_note->text, "Horloge de « summer » décalée de -2 h.");
  EXPECT_FALSE(s.status.status_note->warning);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 0.0);  // not a VBOX log
  ui.frames(2, body());
  EXPECT_EQ(drawings("UTC auto (+3,00 s)"), 1u);
  EXPECT_EQ(drawings("-2 h"), 1u);

  ScopedLang en(Lang::En);
  ui.frames(2, body());
  EXPECT_EQ(drawings("UTC auto (+3.00 s)"), 1u);
  EXPECT_EQ(drawings("UTC auto (+7380.00 s)"), 1u);
  EXPECT_TRUE(drawn("UTC clock ✔"));
  EXPECT_EQ(drawings("offset (s)"), 1u);
}

// A VBOX log shifted by −1 h: its clock and GPS times move back, the remembered VBOX offset
// goes down by one hour and the preferences file says so.
TEST_F(MergeWindow, AVboxLogsShiftLowersTheRememberedOffset) {
  s.loaded.session->epoch_utc = kMergeNoon;
  s.prefs.user.vbo_utc_offset_h = 2.0;
  add_entry("run", "run.VBO", kMergeNoon + 3601.0);
  s.dialogs.merge.entries[0].dataset.channels.push_back(
      Channel{.name = "gps_unix", .values = {kMergeNoon + 3601.0, kMergeNoon + 3602.0}});
  show();
  click_text("-1 h");
  const MergeEntry& e = s.dialogs.merge.entries[0];
  EXPECT_EQ(e.dataset.epoch_utc, kMergeNoon + 1.0);
  EXPECT_EQ(e.dataset.channels.back().values,
            (std::vector<double>{kMergeNoon + 1.0, kMergeNoon + 2.0}));
  EXPECT_EQ(e.dataset.channels.front().values,
            testing::small_session(10, {"g"}).channels[0].values);
  EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, 1.0);
  EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, 1.0);
  EXPECT_EQ(s.status.status_note->text, "Horloge de « run » décalée de -1 h.");
}

// The remembered offset only ever becomes one a logger's clock can be set to: a shift of
// 15 h or of years moves this log and is not remembered; one that brings a mistaken offset
// back to a clock setting is.
TEST_F(MergeWindow, AVboxShiftIsRememberedOnlyAsAClockSetting) {
  const struct {
    double remembered_h;
    double gap_h;
    const char* button;
    double kept_h;
    bool refused;
  } cases[] = {
      {0.0, 15.0, "-15 h", 0.0, true},
      {0.0, 38445.0, "-38445 h", 0.0, true},
      {38445.0, 38445.0, "-38445 h", 0.0, false},
      {-1.0, 13.0, "-13 h", -14.0, false},
  };
  s.loaded.session->epoch_utc = kMergeNoon;
  show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    s.prefs.user.vbo_utc_offset_h = c.remembered_h;
    store_prefs(s);
    s.dialogs.merge.entries.clear();
    add_entry("run", "run.vbo", kMergeNoon + c.gap_h * 3600.0);
    ui.frames(2, body());
    click_text(c.button);
    EXPECT_EQ(s.dialogs.merge.entries[0].dataset.epoch_utc, kMergeNoon);
    EXPECT_EQ(s.prefs.user.vbo_utc_offset_h, c.kept_h);
    EXPECT_EQ(load_prefs().user.vbo_utc_offset_h, c.kept_h);
    ASSERT_TRUE(s.status.status_note);
    EXPECT_EQ(s.status.status_note->text.ends_with(
                  " Décalage non retenu pour les prochains journaux VBOX : aucun réglage "
                  "d'horloge ne l'explique."),
              c.refused)
        << s.status.status_note->text;
  }
}

// A camera merged with a manual offset of 2.5 s: its channels start at 2.5 s on the merged
// timeline, and its picture moves with them.
TEST_F(MergeWindow, AMergedCamerasVideoMovesWithItsOffset) {
  TelemetryImport camera;
  camera.dataset = testing::small_session(10, {"gps_speed_kmh"}, "/cam/clip.mp4");
  camera.video = VideoSource{.path = "/cam/clip.mp4"};
  attach_session_video(s, std::move(camera), "clip.mp4");
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  s.dialogs.merge.entries[0].offset_s = 2.5;
  show();
  click_merge();
  until_merged();
  ASSERT_TRUE(s.loaded.session);
  const Dataset& merged = *s.loaded.session;
  const Channel& speed = merged.channels.at(*find_channel_exact(merged, "clip:gps_speed_kmh"));
  EXPECT_EQ(speed.time->front(), 2.5);
  ASSERT_TRUE(s.media.video);
  EXPECT_EQ(s.media.video->offset_s, -2.5);
  // The camera's first sample and the video's first frame meet again.
  EXPECT_EQ(video_time_of(*s.media.video, merged, 2.5), 0.0);
}

TEST_F(MergeWindow, RemovingTheOnlyEntryDisablesTheMergeAndHidesTheHint) {
  add_entry("cam", "cam.csv", std::nullopt);
  show();
  EXPECT_TRUE(drawn("Après fusion"));
  click(testing::icon_centre(ui, "trash-2", 13));
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
  EXPECT_TRUE(s.dialogs.merge.open);
  ui.frames(2, body());
  EXPECT_FALSE(drawn("Après fusion"));
  EXPECT_FALSE(drawn("cam.csv"));
  click_merge();
  EXPECT_FALSE(s.jobs.merge);
  EXPECT_EQ(s.loaded.session->source, "/logs/base run.csv");
  EXPECT_TRUE(s.dialogs.merge.open);
}

// The merge runs on a worker; once it ends the merged session replaces the loaded one, with
// the merge's notes as its warnings, and the window closes with an empty list.
TEST_F(MergeWindow, MergeReplacesTheSessionOnceTheWorkerEnds) {
  dialogs->answer(write_csv("a", "cam.csv"));
  show();
  click_text("Ajouter un fichier…");
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  click_merge();
  until_merged();
  ASSERT_TRUE(s.loaded.session);
  const Dataset& merged = *s.loaded.session;
  EXPECT_EQ(merged.source, "base run + 1 source(s)");
  for (const char* name : {"base run:speed", "cam:speed", "cam:rpm"})
    EXPECT_TRUE(find_channel_exact(merged, name)) << name;
  EXPECT_EQ(merged.notes, std::vector<std::string>{
                              "Aucune horloge UTC commune : fichiers alignés au départ (décalages "
                              "manuels)."});
  ASSERT_TRUE(s.status.status_note);
  EXPECT_TRUE(s.status.status_note->warning);
  EXPECT_TRUE(s.dialogs.merge.entries.empty());
  EXPECT_FALSE(s.dialogs.merge.open);
  EXPECT_FALSE(s.status.error_text);
}

// The worker hands the merged session over prepared for its install: the session's formulas
// carried, then the alias channels and the distance, as the install would add them.
TEST_F(MergeWindow, TheMergedSessionArrivesPreparedForItsInstall) {
  s.loaded.session->channels.push_back(
      Channel{.name = "twice", .formula = "speed * 2", .is_virtual = true});
  s.analysis.aliases = {AliasConfig{"speed", {{"cam:speed", 1.0, 0.0}}}};
  dialogs->answer(write_csv("a", "cam.csv"));
  show();
  click_text("Ajouter un fichier…");
  // The click's last frame starts the merge; the next one copies the session and starts the
  // worker, whose answer is then taken here before a frame installs it.
  const std::vector<ImRect> found = testing::text_rects(ui, "Fusionner");
  ASSERT_GE(found.size(), 2u);
  ui.click(found.back().GetCenter(), body());
  ui.frame(body());
  ASSERT_TRUE(s.jobs.merge && s.jobs.merge->job);
  std::optional<Result<PreparedMerge>> got;
  for (int i = 0; i < 2000 && !got; ++i) {
    got = s.jobs.merge->job->try_receive().value;
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(got && got->ok());
  PreparedMerge& merged = **got;
  ASSERT_TRUE(merged.prepared);
  std::vector<std::string> names;
  for (const Channel& c : merged.merged.dataset.channels) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"base run:speed", "base run:twice", "cam:speed",
                                             "cam:rpm", "twice", "speed", "distance"}));
  EXPECT_EQ(merged.prepared->alias_channels, std::vector<std::string>{"speed"});
}

// Mended: a merge that fails keeps the list and the window, says why, and leaves the session.
TEST_F(MergeWindow, AFailedMergeKeepsTheListAndSaysWhy) {
  s.loaded.session->channels.clear();
  add_entry("cam", "cam.csv", std::nullopt);
  s.dialogs.merge.entries[0].dataset.channels.clear();
  show();
  click_merge();
  until_merged();
  EXPECT_EQ(s.status.error_text, "Les sources ne contiennent aucun canal.");
  ASSERT_EQ(s.dialogs.merge.entries.size(), 1u);
  EXPECT_EQ(s.dialogs.merge.entries[0].name, "cam");
  EXPECT_TRUE(s.dialogs.merge.open);
  EXPECT_EQ(s.loaded.session->source, "/logs/base run.csv");
  EXPECT_TRUE(drawn("cam.csv"));
}

TEST_F(MergeWindow, ClosingTheSessionDropsTheMergeUnderWay) {
  add_entry("cam", "cam.csv", std::nullopt);
  show();
  // The click's last frame starts the merge; the next frame would already look for its end.
  const std::vector<ImRect> found = testing::text_rects(ui, "Fusionner");
  ASSERT_GE(found.size(), 2u);
  ui.click(found.back().GetCenter(), body());
  ASSERT_TRUE(s.jobs.merge);
  close_session(s, false);
  EXPECT_FALSE(s.jobs.merge);
  ui.frames(5, body());
  EXPECT_FALSE(s.loaded.session);
  EXPECT_FALSE(s.dialogs.merge.open);
}

TEST_F(MergeWindow, WithoutASessionAMergeOnlyClosesTheWindow) {
  s.loaded.session.reset();
  add_entry("cam", "cam.csv", std::nullopt);
  show();
  EXPECT_TRUE(drawn("pas d'UTC"));
  click_merge();
  EXPECT_FALSE(s.jobs.merge);
  EXPECT_FALSE(s.dialogs.merge.open);
  EXPECT_EQ(s.dialogs.merge.entries.size(), 1u);
}

// While a merge runs the list stays as shown: adding and merging are greyed out and do
// nothing, the progress shows, and the window can still be closed.
TEST(MergeWindowBody, WhileMergingOnlyCloseIsLive) {
  ScopedLang fr(Lang::Fr);
  HeadlessUi ui;
  std::vector<MergeEntry> entries(1);
  entries[0].name = "cam";
  entries[0].file_name = "cam.csv";
  MergeDialogRequests requests;
  const auto frame = [&] {
    ImGui::SetNextWindowPos({10, 10});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("merge_body_host");
    merge_dialog_body({.base_label = "base.csv", .merging = 0.4}, entries, requests);
    ImGui::End();
  };
  ui.frames(2, frame);
  EXPECT_FALSE(testing::text_rects(ui, "Fusion en cours…").empty());
  for (const char* shown : {"Fusionner", "Ajouter un fichier…"}) {
    ui.click(testing::text_centre(ui, shown), frame);
    EXPECT_FALSE(requests.merge || requests.add) << shown;
  }
  ui.click(testing::icon_centre(ui, "trash-2", 13), frame);
  EXPECT_FALSE(requests.remove);
  ui.click(testing::text_centre(ui, "Fermer"), frame);
  EXPECT_TRUE(requests.close);
}

}  // namespace
}  // namespace vexo
