// The comparison panel in headless frames: the check boxes tick files and laps, the reference
// row sets the mode, "Tout décocher" unticks everything and ends a mouse offset, an added file
// joins the list calibrated like the session (a file that cannot be read changes nothing),
// and the deltas button opens one window on the delta channels.
#include "app/comparison/comparison_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <variant>

#include "VexoFramework/palette.h"
#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/comparison/comparison_actions.h"
#include "app/comparison/comparison_file_list.h"
#include "app/frame_lookup_support.h"
#include "app/menus_test_support.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "data/video_telemetry.h"
#include "i18n/i18n.h"
#include "session/comparison/compared_files.h"
#include "session/comparison/comparison.h"
#include "session/comparison/comparison_deltas.h"
#include "session/laps/laps.h"
#include "testing/samples_compare.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

using fw::testing::HeadlessUi;
using fw::testing::ScriptedFileDialogs;

// The panel over a session of 20 s at 10 Hz cut at 5 and 12 s: laps "OUT" (5 s), "1" (7 s)
// and "IN" (8 s).
class Panel : public ::testing::Test {
 protected:
  // Builds the state in dependency order: dialogs, then session and cuts, then the laps derived
  // from them. A test that changes the cuts afterwards has to call recompute_laps itself.
  Panel() {
    auto d = std::make_unique<ScriptedFileDialogs>();
    // The raw pointer is taken before the move because the state owns the dialogs from then on. It
    // stays valid as long as s.ui keeps that same object.
    dialogs = d.get();
    s.ui->file_dialogs = std::move(d);
    s.loaded.session = testing::small_session(201, {"rpm", "speed"}, "/logs/run_a.csv");
    s.analysis.lap_config.manual = {5.0, 12.0};
    // Needs both the session and the cuts in place: 0 to 20 s cut at 5 and 12 gives 0–5, 5–12 and
    // 12–20 s.
    recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
    s.compare.compare_mode = true;
  }
  // One frame of the panel as a callable. It captures this, so a change to width, lang or s
  // between frames shows in the next one.
  std::function<void()> body() {
    return [this] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({width, 780});
      ImGui::Begin("panel", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
      // The argument is evaluated first: the panel is drawn from the state as it stands, and the
      // requests it returns are applied afterwards, within the same frame. What a click changed is
      // therefore on screen one frame later.
      apply_comparison_actions(
          s.loaded, s.compare, s.view, s.status, s.analysis.lap_config,
          show_comparison_window(s.loaded, s.compare, s.ui->file_dialogs.get()));
      ImGui::End();
    };
  }
  // Runs two frames, since ImGui takes part of its layout from sizes measured in the frame before.
  // Call it before looking up any text or icon.
  void show() { ui.frames(2, body()); }
  // The extra frame redraws the panel after the click's requests were applied, so that a lookup
  // right after a click sees the new state.
  void click(ImVec2 at) {
    ui.click(at, body());
    ui.frame(body());
  }
  // Finds the text among what was last drawn, so a frame must have run since the text appeared or
  // moved.
  void click_text(std::string_view text) { click(testing::text_centre(ui, text)); }
  bool drawn(std::string_view text) { return !testing::text_rects(ui, text).empty(); }
  // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end of
  // its statement, so the file is complete on disk before the path is returned.
  std::filesystem::path write_file(const char* name, const std::string& text) {
    const std::filesystem::path path = home.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  ScopedLang lang{Lang::Fr};
  float width = 420;
  testing::TempHome home;
  HeadlessUi ui;
  AppState s;
  // Not owned: it points at the object held by s.ui->file_dialogs, and serves to script the
  // answers and read back what was asked.
  ScriptedFileDialogs* dialogs = nullptr;
};

// Lap labels and lap indices differ: "OUT", "1" and "IN" are indices 0, 1 and 2. Clicking "IN",
// then "1", then the file must give entries 2, 1 and no lap, which is click order and not lap
// order.
TEST_F(Panel, CheckBoxesTickLapsAndTheWholeFileInClickOrder) {
  ASSERT_EQ(s.loaded.session_laps.size(), 3u);
  show();
  EXPECT_TRUE(drawn("Comparaison"));
  EXPECT_TRUE(drawn("Cochez au moins un tour : les écarts se calculent alors tout seuls."));
  EXPECT_FALSE(drawn("Tout décocher"));
  click_text("IN  (8,0 s)");
  click_text("1  (7,0 s)");
  // The section title and the whole-file check box both read the file name.
  const std::vector<ImRect> names = testing::text_rects(ui, "run_a.csv");
  ASSERT_EQ(names.size(), 2u);
  click(names[1].GetCenter());
  // A reference to the state's own vector, so the checks after the second click on "IN" read the
  // updated entries without fetching them again.
  const std::vector<ComparedEntry>& e = s.compare.compared_entries;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].lap, std::optional<std::size_t>(2));
  EXPECT_EQ(e[1].lap, std::optional<std::size_t>(1));
  EXPECT_EQ(e[2].lap, std::nullopt);
  for (const ComparedEntry& entry : e) EXPECT_EQ(entry.source, CompareSource(CompareMain{}));
  EXPECT_TRUE(drawn("Tout décocher"));
  // A second click on a ticked lap unticks it.
  click_text("IN  (8,0 s)");
  // Removing the first entry moves the others down: lap 1 goes from position 1 to position 0.
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].lap, std::optional<std::size_t>(1));
}

TEST_F(Panel, ReferenceRowSetsTheMode) {
  show();
  EXPECT_TRUE(drawn("Écarts vs"));
  const struct {
    const char* text;
    DeltaRefMode mode;
  } cases[] = {
      {"au choix", DeltaRefMode::Chosen},
      {"le premier", DeltaRefMode::First},
      {"le plus rapide", DeltaRefMode::Fastest},
  };
  // The clicks follow one another on the same state, so from the second case on each one has to
  // replace the mode set by the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    click_text(c.text);
    EXPECT_EQ(s.compare.delta_ref_mode, c.mode);
  }
}

TEST_F(Panel, UntickAllEmptiesTheEntriesAndEndsTheMouseOffset) {
  // The entries are ticked directly in the state, before the first frame, which puts laps 0 and 1
  // at positions 0 and 1. The drag set below thus refers to an existing entry.
  toggle_compared_entry(s.compare, CompareMain{}, 0);
  toggle_compared_entry(s.compare, CompareMain{}, 1);
  s.compare.offset_drag_entry = 1;
  show();
  click_text("Tout décocher");
  EXPECT_TRUE(s.compare.compared_entries.empty());
  // Left set, the drag would move whichever selection is ticked next into position 1.
  EXPECT_FALSE(s.compare.offset_drag_entry);
  // The two ticks brought the counter to 2, and unticking everything does not wind it back.
  EXPECT_EQ(s.compare.compare_colour_counter, 2u);
  EXPECT_FALSE(drawn("Tout décocher"));
}

// At the panel's own width the rows of ticked laps, whose controls do not fit beside the
// check box, put them under it, and the reference row flows onto a second line: nothing
// runs past the panel's right edge. The offsets read with a decimal comma.
TEST_F(Panel, NarrowPanelKeepsEveryRowControlInside) {
  width = 260;
  toggle_compared_entry(s.compare, CompareMain{}, 0);
  toggle_compared_entry(s.compare, CompareMain{}, 1);
  // Lap 1 gets an offset and lap 0 keeps none, so both "−1,25 s" and "0 s" must be found below.
  // The expected text uses the typographic minus sign, not a hyphen.
  s.compare.compared_entries[1].time_offset = -1.25;
  show();
  const ImGuiWindow* panel = ImGui::FindWindowByName("panel");
  ASSERT_TRUE(panel);
  // The inner right edge of the panel: its position plus its width, less the window padding, with
  // half a pixel of tolerance for rounding.
  const float right = panel->Pos.x + panel->Size.x - ImGui::GetStyle().WindowPadding.x + 0.5f;
  std::vector<ImRect> drawn_rects = testing::text_rects(ui, "Δréf");
  // Two laps are ticked, so there is one such mark per ticked row.
  ASSERT_EQ(drawn_rects.size(), 2u);
  for (const char* text : {"le plus rapide", "le premier", "au choix", "réf", "0 s", "−1,25 s"}) {
    const std::vector<ImRect> rects = testing::text_rects(ui, text);
    // Without this check a control that was not drawn at all would add no rectangle and the edge
    // test would pass for it.
    ASSERT_FALSE(rects.empty()) << text;
    drawn_rects.insert(drawn_rects.end(), rects.begin(), rects.end());
  }
  for (const char* icon : {"move-horizontal", "crosshair"}) {
    const std::vector<ImRect> rects = testing::icon_rects(ui, icon);
    ASSERT_FALSE(rects.empty()) << icon;
    drawn_rects.insert(drawn_rects.end(), rects.begin(), rects.end());
  }
  for (const ImRect& r : drawn_rects) EXPECT_LE(r.Max.x, right);
  // Wide enough, the controls stay beside the check box.
  width = 420;
  show();
  const std::vector<ImRect> lap = testing::text_rects(ui, "OUT  (5,0 s)");
  const std::vector<ImRect> mark = testing::text_rects(ui, "réf");
  ASSERT_FALSE(lap.empty());
  ASSERT_FALSE(mark.empty());
  // Two rectangles share a row when each one's top lies above the other's bottom. Together the two
  // comparisons check that overlap without requiring equal heights.
  EXPECT_LT(mark[0].Min.y, lap[0].Max.y);
  EXPECT_GT(mark[0].Max.y, lap[0].Min.y);
}

// Fills the request structure by hand, with no panel drawn, so that several kinds of request
// arrive in a single call and their order of application shows in the result.
TEST(ComparisonActionsApply, RequestsTakeEffectInTheirOrder) {
  AppState s;
  s.loaded.session = testing::small_session(10, {"rpm"});
  s.loaded.session_laps = {Lap{1, 0.0, 0.5}, Lap{2, 0.5, 0.9}};
  toggle_compared_entry(s.compare, CompareMain{}, 0);
  s.compare.offset_drag_entry = 0;
  ComparisonActions a;
  // Lap 0 is already at position 0, so these ticks land at positions 1 (lap 1) and 2 (the whole
  // file).
  a.ticks = {{CompareMain{}, 1}, {CompareMain{}, std::nullopt}};
  // Position 2 exists only once the frame's ticks are in; position 3 never does.
  a.offset_edits = {{2, 1.5}, {3, 9.0}, {0, -0.25}};
  // The pair is a source and a lap index. Applying it must store the choice and also switch the
  // mode to Chosen, or the choice would have no matching mode.
  a.new_delta_reference = std::make_pair(CompareSource{CompareMain{}}, std::size_t{1});
  // False ends the drag of entry 0 that was started above; true, as in the second call below,
  // starts one at the given position.
  a.drag_entry = DragEntryRequest{false, 0};
  apply_comparison_actions(s.loaded, s.compare, s.view, s.status, s.analysis.lap_config, a);
  const std::vector<ComparedEntry>& e = s.compare.compared_entries;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].time_offset, -0.25);
  EXPECT_EQ(e[1].time_offset, 0.0);
  EXPECT_EQ(e[2].time_offset, 1.5);
  EXPECT_EQ(s.compare.delta_ref_choice, (DeltaRefChoice{CompareMain{}, 1}));
  EXPECT_EQ(s.compare.delta_ref_mode, DeltaRefMode::Chosen);
  EXPECT_FALSE(s.compare.offset_drag_entry);

  ComparisonActions set_drag;
  // Position 2 is valid here because the first call left three entries behind.
  set_drag.drag_entry = DragEntryRequest{true, 2};
  apply_comparison_actions(s.loaded, s.compare, s.view, s.status, s.analysis.lap_config, set_drag);
  EXPECT_EQ(s.compare.offset_drag_entry, std::optional<std::size_t>(2));
}

// Follows one file from the dialog to the list: its laps come from the session's cuts, its
// channels take the session's calibration by name, and nothing of it is ticked until the user
// clicks.
TEST_F(Panel, AddedFileJoinsTheListCalibratedLikeTheSessionAndUnticked) {
  s.loaded.session->channels[1].cal = ChannelCal{2.0, 10.0, "km/h"};
  std::string csv = "time,rpm,speed\n";
  // 41 rows 0.5 s apart cover 0 to 20 s, long enough for the cuts at 5 and 12 s to give three
  // laps. The speed value equals the row number.
  for (int i = 0; i <= 40; ++i) csv += std::to_string(i * 0.5) + ",100," + std::to_string(i) + "\n";
  // The answer has to be queued before the click, since the dialog is asked during the frame that
  // handles it.
  dialogs->answer(write_file("other run.csv", csv));
  s.status.error_text = "old";
  show();
  click_text("+ Ajouter un fichier…");
  ASSERT_EQ(dialogs->asked().size(), 1u);
  const std::vector<fw::FileFilter>& filters = dialogs->asked()[0].filters;
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].name, "Données et vidéos (CSV, PDS, MAT, ZIP, ZTX, V3D, 360, MP4, VBO)");
  // The extension list is longer than the label: mov, lrv and avi are accepted without being named
  // in the text.
  EXPECT_EQ(filters[0].extensions,
            (std::vector<std::string>{"csv", "pds", "mat", "zip", "ztx", "v3d", "360", "mp4", "mov",
                                      "lrv", "vbo", "avi"}));

  ASSERT_EQ(s.compare.compared_files.size(), 1u);
  const ComparedFile& f = s.compare.compared_files[0];
  EXPECT_EQ(f.display_name, "other run.csv");
  EXPECT_FALSE(f.keep_laps);
  EXPECT_FALSE(f.video_origin);
  EXPECT_EQ(f.meta.format_label, "CSV");
  // A successful add clears the earlier error.
  EXPECT_FALSE(s.status.error_text);
  EXPECT_TRUE(s.compare.compared_entries.empty());
  // The session's lap settings cut the new file too.
  EXPECT_EQ(f.laps.size(), 3u);
  const auto speed = find_channel_exact(f.dataset, "speed");
  ASSERT_TRUE(speed);
  // The calibration is applied to the stored values and then dropped, so it cannot be applied
  // twice. Row 3 holds 3, and 2 × 3 + 10 = 16.
  EXPECT_FALSE(f.dataset.channels[*speed].cal);
  EXPECT_EQ(f.dataset.channels[*speed].values[3], 16.0);
  const auto rpm = find_channel_exact(f.dataset, "rpm");
  ASSERT_TRUE(rpm);
  // The session's rpm has no calibration, so the file's values stay as read.
  EXPECT_EQ(f.dataset.channels[*rpm].values[0], 100.0);

  ui.frame(body());
  EXPECT_EQ(testing::text_rects(ui, "other run.csv").size(), 2u);
  // One is the session's first lap, the other the added file's.
  EXPECT_EQ(testing::text_rects(ui, "OUT  (5,0 s)").size(), 2u);
  // Its own section ticks its own entries.
  click(testing::text_rects(ui, "other run.csv")[1].GetCenter());
  ASSERT_EQ(s.compare.compared_entries.size(), 1u);
  // The number is the file's index in compared_files, here the first and only one.
  EXPECT_EQ(s.compare.compared_entries[0].source, CompareSource(CompareFile{0}));
}

// Both cases start with lap 1 ticked and a text in the status line, so anything the failed add
// touched by mistake would show.
TEST_F(Panel, FailedOrCancelledAddChangesNothingButTheStatusLine) {
  const struct {
    const char* what;
    std::optional<std::string> file_text;  // none: the dialog is cancelled
    // The text expected afterwards. For the cancelled dialog it is the one set before the click,
    // which must survive.
    std::optional<std::string> error;
  } cases[] = {
      {"no data rows", "time,a,b\n", "Comparaison : Aucune donnée exploitable dans le fichier."},
      {"cancelled", std::nullopt, "kept"},
  };
  toggle_compared_entry(s.compare, CompareMain{}, 1);
  const std::vector<Lap> laps = s.loaded.session_laps;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.status.error_text = "kept";
    if (c.file_text) {
      dialogs->answer(write_file("empty.csv", *c.file_text));
    } else {
      dialogs->cancel();
    }
    show();
    click_text("+ Ajouter un fichier…");
    EXPECT_EQ(s.status.error_text, c.error);
    EXPECT_TRUE(s.compare.compared_files.empty());
    ASSERT_EQ(s.compare.compared_entries.size(), 1u);
    EXPECT_EQ(s.loaded.session_laps, laps);
    // Shows that the dialog was really asked. A click that missed the button would leave
    // everything unchanged too, but with the answer still queued.
    EXPECT_EQ(dialogs->unused_answers(), 0u);
  }
}

// Channels are matched by name. In the test sessions channel k holds (k + 1) × the sample index,
// so before any setup "rpm" is 0, 1, 2, 3, 4 and "gear" is 0, 4, 8, 12, 16.
TEST(ComparedFileSetup, SessionFormulasCalibrationsAndFiltersAreTakenOnce) {
  Dataset session = testing::small_session(5, {"rpm", "speed", "gear"});
  session.channels[0].cal = ChannelCal{0.5, -1.0, "rpm"};
  session.channels[1].filter = FilterMovingAverage{250.0};
  Channel gain;
  gain.name = "gain";
  gain.formula = "rpm * 2";
  session.channels.push_back(gain);
  // A formula channel whose name, "speed", is also that of a channel in the added file. The
  // session now holds two channels of that name, and the filter of the first must still be the one
  // taken.
  Channel own_formula = gain;
  own_formula.name = "speed";
  own_formula.formula = "gps_speed";
  session.channels.push_back(own_formula);

  Dataset added = testing::small_session(5, {"rpm", "speed", "other", "gear"});
  added.channels[0].cal = ChannelCal{10.0, 0.0, "x"};  // the session's calibration wins
  added.channels[1].values = {0, 3, 0, 3, 0};
  added.channels[2].cal = ChannelCal{2.0, 1.0, "bar"};  // no namesake: its own is baked in
  added.channels[3].cal = ChannelCal{3.0, 0.0, ""};     // an uncalibrated namesake: dropped
  adopt_session_channel_setup(added, &session);

  // The file's own four channels plus "gain".
  ASSERT_EQ(added.channels.size(), 5u);
  // The formula row depends on the order of work: rpm must be calibrated first, since −1.0 × 2 =
  // −2.0, while the raw 0 would give 0. In the filtered row, 250 ms at 10 Hz reaches one sample to
  // each side: (3 + 0 + 3) / 3 = 2 in the middle, (0 + 3) / 2 = 1.5 at the ends.
  const std::vector<std::vector<double>> values = {
      {-1.0, -0.5, 0.0, 0.5, 1.0},  // 0.5 x - 1
      {1.5, 1.0, 2.0, 1.0, 1.5},    // centred mean over 3 samples (2 at the ends)
      {1.0, 7.0, 13.0, 19.0, 25.0}, {0.0, 4.0, 8.0, 12.0, 16.0},
      {-2.0, -1.0, 0.0, 1.0, 2.0},  // the formula, computed from the shown rpm
  };
  for (std::size_t k = 0; k < added.channels.size(); ++k) {
    SCOPED_TRACE(added.channels[k].name);
    EXPECT_EQ(added.channels[k].values, values[k]);
    EXPECT_FALSE(added.channels[k].cal);
    EXPECT_TRUE(std::holds_alternative<FilterNone>(added.channels[k].filter));
  }
  // A formula whose name the file already has is not added a second time.
  const Channel& appended = added.channels[4];
  EXPECT_EQ(appended.name, "gain");
  EXPECT_EQ(appended.formula, std::optional<std::string>("rpm * 2"));
  EXPECT_FALSE(appended.time);
  EXPECT_FALSE(appended.is_virtual);
  EXPECT_FALSE(added.channels[1].formula);

  Dataset alone = testing::small_session(3, {"rpm"});
  alone.channels[0].cal = ChannelCal{2.0, 0.0, ""};
  const Dataset as_read = alone;
  // With no session there is nothing to adopt: the values stay raw and the file's own calibration
  // stays attached, not applied.
  adopt_session_channel_setup(alone, nullptr);
  EXPECT_EQ(alone, as_read);
}

// The last extension decides, in either letter case, so "x.mp4.csv" is not a video. A name that is
// just ".mp4" has no extension in std::filesystem terms. A path ending in a slash has no file
// name, so the whole path is shown instead.
TEST(ComparedFileSetup, ExtensionPicksTheReaderAndThePathTheName) {
  const struct {
    const char* path;
    bool video;
    const char* name;
  } cases[] = {
      {"/v/CLIP.MP4", true, "CLIP.MP4"},   {"/v/a.360", true, "a.360"},
      {"/v/b.Mov", true, "b.Mov"},         {"/v/c.lrv", true, "c.lrv"},
      {"/v/d.vbo", true, "d.vbo"},         {"/v/e.avi", true, "e.avi"},
      {"/l/s.v3d", false, "s.v3d"},        {"/l/x.mp4.csv", false, "x.mp4.csv"},
      {"/l/.mp4", false, ".mp4"},          {"/l/mp4", false, "mp4"},
      {"/l/folder/", false, "/l/folder/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(goes_to_video_telemetry(c.path), c.video);
    EXPECT_EQ(file_display_name(c.path), c.name);
  }
}

TEST(ComparisonFileRows, SessionFirstThenFilesWithTheirTexts) {
  ScopedLang lang(Lang::Fr);
  AppState s;
  // With neither a session nor an added file there is no row at all.
  EXPECT_TRUE(comparison_file_rows(s.loaded, s.compare).empty());
  s.loaded.session = testing::small_session(10, {"rpm"}, "/d/main.ld");
  s.loaded.session_laps = {Lap{1, 0.0, 92.4}, Lap{2, 92.4, 180.0}};
  s.compare.compared_files.push_back(ComparedFile{.display_name = "b.csv"});
  const std::vector<ComparisonFileRow> rows = comparison_file_rows(s.loaded, s.compare);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].source, CompareSource(CompareMain{}));
  EXPECT_EQ(rows[0].display_name, "main.ld");
  EXPECT_EQ(rows[0].lap_count, 2u);
  EXPECT_EQ(rows[1].source, CompareSource(CompareFile{0}));
  EXPECT_EQ(rows[1].display_name, "b.csv");
  EXPECT_EQ(rows[1].lap_count, 0u);

  // The second argument is the number of laps. The first lap is shown as "OUT", so lap 4 of 6
  // reads "3"; its length, 102.44 − 10.0 = 92.44 s, is rounded to one decimal.
  EXPECT_EQ(compared_lap_text(Lap{4, 10.0, 102.44}, 6), "3  (92,4 s)");
  EXPECT_EQ(compared_lap_text(Lap{1, 0.0, 92.4}, 2), "OUT  (92,4 s)");
  lang.set(Lang::En);
  EXPECT_EQ(compared_lap_text(Lap{4, 10.0, 102.44}, 6), "3  (92.4 s)");
  lang.set(Lang::Fr);

  FileMeta meta{.format_label = "MoTeC",
                .driver_name = "Ana",
                .track_name = "Spa",
                .car_name = "GT3",
                .date_text = "2026-05-01"};
  // The summary gives car, track, driver and date, in that order whatever the order of the fields.
  // The format appears in the details alone, which is why a file with nothing but a format has an
  // empty summary.
  EXPECT_EQ(file_meta_summary(meta), "GT3  ·  Spa  ·  Ana  ·  2026-05-01");
  EXPECT_EQ(file_meta_details(meta),
            "Format : MoTeC\nPilote : Ana\nPiste : Spa\nVoiture : GT3\nDate : 2026-05-01");
  lang.set(Lang::En);
  // Empty fields leave no line behind, so two filled fields give two lines.
  EXPECT_EQ(file_meta_details(FileMeta{.run_label = "R2", .car_name = "GT3"}),
            "Run : R2\nCar : GT3");
  EXPECT_EQ(file_meta_summary(FileMeta{.format_label = "CSV"}), "");
}

TEST_F(Panel, SessionWithoutLapsOffersOnlyTheWholeFile) {
  s.analysis.lap_config.manual.clear();
  // Clearing the cuts does not touch the laps already computed; they go away with this call.
  recompute_laps(s.loaded, s.compare, s.view, s.analysis.lap_config);
  ASSERT_TRUE(s.loaded.session_laps.empty());
  s.loaded.file_meta = FileMeta{.format_label = "CSV", .driver_name = "Ana", .car_name = "GT3"};
  show();
  EXPECT_TRUE(drawn("(pas de tours — Séance → Laps)"));
  EXPECT_TRUE(drawn(
      "Cochez des fichiers ou des tours : chacun est tracé dans sa couleur, aligné au départ."));
  // The missing track leaves no doubled separator between car and driver.
  EXPECT_TRUE(drawn("GT3  ·  Ana"));
  EXPECT_FALSE(drawn("OUT"));
  // The same panel is drawn again without rebuilding anything: its texts are chosen while drawing,
  // so the new language shows from the next frame.
  lang.set(Lang::En);
  show();
  for (const char* text :
       {"(no laps — Session → Laps)", "Comparison",
        "Tick files or laps: each is drawn in its own colour, aligned at start.", "Delta vs",
        "fastest", "first", "chosen", "Show the deltas",
        "Tick at least one lap: the deltas are then computed on their own.", "+ Add a file…"}) {
    EXPECT_TRUE(drawn(text)) << text;
  }
}

// Adds delta channels by hand, so the button and its window can be tested without computing any
// delta. The session's own channels take indices 0 and 1, and added ones follow from 2.
class DeltasButton : public Panel {
 protected:
  void add_channel(const char* name, bool computed) {
    Channel ch;
    ch.name = name;
    // One value per sample of the 201-sample session.
    ch.values.assign(201, 0.5);
    ch.is_virtual = computed;
    s.loaded.session->channels.push_back(std::move(ch));
  }
  std::size_t deltas_windows() const {
    std::size_t n = 0;
    // Each comparison adds 0 or 1, so the result tells a reused window from a second one with the
    // same title.
    for (const PlotWindow& w : s.view.windows) n += w.title == "Écart au tour de référence";
    return n;
  }
};

// "delta_gps" alone does not enable the button: the click opens nothing and reports nothing.
// Adding "delta_t" does, even though it is not marked as virtual.
TEST_F(DeltasButton, StaysDisabledUntilTheSessionHasDeltaT) {
  add_channel("delta_gps", true);
  show();
  click_text("Voir les écarts");
  EXPECT_TRUE(s.view.windows.empty());
  EXPECT_FALSE(s.status.error_text);
  EXPECT_TRUE(drawn("Cochez au moins un tour"));

  add_channel("delta_t", false);
  show();
  EXPECT_TRUE(drawn("Canaux “delta_t” et “delta_gps” à jour"));
  click_text("Voir les écarts");
  ASSERT_EQ(s.view.windows.size(), 1u);
  const PlotWindow& w = s.view.windows[0];
  EXPECT_EQ(w.title, "Écart au tour de référence");
  EXPECT_TRUE(std::holds_alternative<YLayoutSharedAuto>(w.y_layout));
  ASSERT_EQ(w.curves.size(), 2u);
  // delta_t first, whatever the order of the channels.
  EXPECT_EQ(w.curves[0].channel, 3u);
  EXPECT_EQ(w.curves[1].channel, 2u);
  const fw::Color c0 = fw::current_palette().series[0];
  const fw::Color c1 = fw::current_palette().series[1];
  // Colours follow the position of the curve in the window, not the channel's index.
  EXPECT_EQ(w.curves[0].color, (CurveColor{c0.r, c0.g, c0.b, c0.a}));
  EXPECT_EQ(w.curves[1].color, (CurveColor{c1.r, c1.g, c1.b, c1.a}));
}

// The window is found again even when closed, and is refilled under its old id. Opening takes id 7
// and moves the counter to 8; the second request leaves it at 8, and the window made after the
// list is cleared takes that 8.
TEST_F(DeltasButton, ASecondRequestRebuildsTheSameWindowAndAClosedOneIsMadeAgain) {
  add_channel("delta_t", true);
  s.view.next_window_id = 7;
  open_deltas_window(s.loaded, s.view, s.status);
  ASSERT_EQ(s.view.windows.size(), 1u);
  EXPECT_EQ(s.view.windows[0].id, 7u);
  // Emptied and closed, so the next request has to restore both the curve and the open flag.
  s.view.windows[0].curves.clear();
  s.view.windows[0].open = false;
  open_deltas_window(s.loaded, s.view, s.status);
  EXPECT_EQ(deltas_windows(), 1u);
  EXPECT_TRUE(s.view.windows[0].open);
  EXPECT_EQ(s.view.windows[0].curves.size(), 1u);
  EXPECT_EQ(s.view.next_window_id, 8u);
  s.view.windows.clear();
  open_deltas_window(s.loaded, s.view, s.status);
  ASSERT_EQ(deltas_windows(), 1u);
  EXPECT_EQ(s.view.windows[0].id, 8u);
}

TEST_F(DeltasButton, WithoutDeltaChannelsTheStatusLineSaysSo) {
  open_deltas_window(s.loaded, s.view, s.status);
  EXPECT_EQ(s.status.error_text,
            std::optional<std::string>("Pas encore d'écart calculé : cochez au moins un tour."));
  // The message is worded when the request is made, so the second request replaces the French text
  // with the English one.
  lang.set(Lang::En);
  open_deltas_window(s.loaded, s.view, s.status);
  EXPECT_EQ(s.status.error_text,
            std::optional<std::string>("No delta computed yet: tick at least one lap."));
  EXPECT_TRUE(s.view.windows.empty());
  // With no session loaded the request does nothing, and does not even write to the status line.
  AppState closed;
  open_deltas_window(closed.loaded, closed.view, closed.status);
  EXPECT_FALSE(closed.status.error_text);
}

}  // namespace
}  // namespace vexo
