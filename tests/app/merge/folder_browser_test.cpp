// The folder browser window in headless frames: the first opening asks for a folder, the
// rows of the folder come in and show their details, reopening shows the same list, the
// folder choice can be cancelled or replaced, and a double click opens a line and closes
// the window.
#include "app/merge/folder_browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/frame_lookup_support.h"
#include "app/merge/browse_folder_step.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "base/platform.h"
#include "data/wintax_run.h"
#include "testing/scoped_lang.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

using fw::testing::DialogKind;
using fw::testing::HeadlessUi;
using fw::testing::ScriptedFileDialogs;

// ImGui takes the window's identity from the part starting at "###", so this finds the window
// whatever title the current language puts in front.
constexpr const char* kBrowserWindow = "###vexo_browse_folder";

void browser_write(const std::filesystem::path& path, std::string_view bytes = "") {
  // An output stream does not create folders, so the parents of nested paths such as
  // run1/RunLapHeader.xml must exist first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a folder with three entries the browser should list (A.ld, b.CSV and the run
// folder run1) and two it should leave out: notes.txt, and misc, which has an XML file but no
// RunLapHeader.xml. File dialogs are scripted, so a test sets the answer before the step that asks
// for it.
class FolderBrowser : public ::testing::Test {
 protected:
  FolderBrowser() {
    auto d = std::make_unique<ScriptedFileDialogs>();
    // The state takes ownership of the scripted dialogs below. This plain pointer stays with the
    // fixture to script answers and count questions, and is valid as long as the state keeps them.
    dialogs = d.get();
    s.ui->file_dialogs = std::move(d);
    browser_write(folder / "b.CSV", "time,speed\n0,1\n0.1,2\n0.2,3\n");
    browser_write(folder / "A.ld");
    browser_write(folder / "notes.txt");
    browser_write(folder / "run1" / "RunLapHeader.xml",
                  "<RunLapHeader><Field><Name>Run</Name><Data>4</Data></Field></RunLapHeader>");
    browser_write(folder / "misc" / "Car.xml");
  }
  std::function<void()> body() {
    return [this] {
      browse_folder_step(s.dialogs.browse, s.ui->file_dialogs.get(), s.opening, s.analysis.aliases);
    };
  }
  // Frames until the reading of the folder has ended (it runs on its own thread).
  void frames_until_scanned() {
    // Frames have to keep running because the step called in them takes in the scan's results. The
    // pause gives the reading thread time, and the limit of 5000 rounds turns a scan that never
    // ends into a failure instead of a hang.
    for (int i = 0; i < 5000 && s.dialogs.browse.scan; ++i) {
      ui.frame(body());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(s.dialogs.browse.scan) << "the scan did not end";
    // Draws the final list, since the text lookups see only what the last frame drew.
    ui.frames(2, body());
  }
  std::size_t folder_dialogs() const {
    std::size_t n = 0;
    // The comparison counts as 1 or 0, so the sum is the number of folder questions asked so far.
    for (const auto& ask : dialogs->asked()) n += ask.kind == DialogKind::Folder;
    return n;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const BrowseEntry& e : s.dialogs.browse.entries) out.push_back(e.name);
    return out;
  }
  bool drawn(std::string_view text) const { return !testing::text_rects(ui, text).empty(); }
  void double_click(ImVec2 at) {
    // The pointer moves one frame ahead so that the row is already hovered at the first press.
    // Each press and release then gets its own frame, and ImGui sees two separate clicks at one
    // spot, close enough in time to pair up.
    ui.mouse_move(at);
    ui.frame(body());
    for (int k = 0; k < 2; ++k) {
      ui.mouse_down(0);
      ui.frame(body());
      ui.mouse_up(0);
      ui.frame(body());
    }
  }

  // Members are built in this order before the constructor's body runs, so the body can already
  // use the folder and the state. They are destroyed in reverse, which ends the state before the
  // interface and the temporary folders.
  ScopedLang lang{Lang::Fr};
  testing::TempHome home;
  TempDir folder{"vexo_browse_window"};
  HeadlessUi ui;
  AppState s;
  ScriptedFileDialogs* dialogs = nullptr;
};

TEST_F(FolderBrowser, BeforeAnyFolderTheWindowSaysSoInBothLanguages) {
  for (const Lang l : {Lang::Fr, Lang::En}) {
    ScopedLang in(l);
    // The cancelled answer must be scripted before the opening, which asks at once. No folder is
    // kept, so the second pass asks again.
    dialogs->cancel();
    open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
    ui.frames(2, body());
    const bool fr = l == Lang::Fr;
    EXPECT_TRUE(drawn(fr ? "(aucun dossier)" : "(no folder)"));
    EXPECT_TRUE(drawn(fr ? "Aucun fichier reconnu dans ce dossier."
                         : "No recognised file in this folder."));
    EXPECT_TRUE(drawn(fr ? "Choisir…" : "Choose…"));
    EXPECT_TRUE(drawn(fr ? "Parcourir un dossier" : "Browse a folder"));
    EXPECT_FALSE(s.dialogs.browse.folder);
  }
  // Each opening without a folder asked again.
  EXPECT_EQ(folder_dialogs(), 2u);
  const ImRect window = ui.window_rect(kBrowserWindow);
  EXPECT_FLOAT_EQ(window.GetWidth(), fw::pt(820));
  EXPECT_FLOAT_EQ(window.GetHeight(), fw::pt(460));
}

TEST_F(FolderBrowser, TheChosenFolderListsItsRecordingsWithTheirDetails) {
  // The answer is set first because the question is asked inside open_folder_browser itself: the
  // count is already 1 before any frame has run.
  dialogs->answer(folder.path());
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  EXPECT_EQ(folder_dialogs(), 1u);
  EXPECT_EQ(s.dialogs.browse.folder, folder.path());  // at once, while the rows come in
  frames_until_scanned();
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ld", "b.CSV", "run1"}));
  EXPECT_TRUE(drawn(platform::path_display(folder.path())));
  for (const char* header : {"Fichier", "Format", "Pilote", "Run", "Piste", "Voiture", "Date"}) {
    EXPECT_TRUE(drawn(header)) << header;
  }
  // "Run 4" comes from the header file written by the fixture, whose field named Run holds 4.
  for (const char* cell : {"A.ld", "LD", "b.CSV", "CSV", "run1", "WinTAX", "Run 4"}) {
    EXPECT_TRUE(drawn(cell)) << cell;
  }
  EXPECT_FALSE(drawn("notes.txt"));
  EXPECT_FALSE(drawn("Aucun fichier reconnu dans ce dossier."));
  // The name column comes first, the tool second, on one row.
  const ImRect name = testing::text_rects(ui, "b.CSV").at(0);
  const ImRect tool = testing::text_rects(ui, "CSV").back();
  EXPECT_LT(name.Max.x, tool.Min.x);
  EXPECT_NEAR(name.GetCenter().y, tool.GetCenter().y, 1.0f);
}

// Made narrow, the window wraps a long folder path at its edge instead of cutting it.
TEST_F(FolderBrowser, ALongPathWrapsInsideANarrowWindow) {
  TempDir deep{"vexo_browse_window_with_a_rather_long_folder_name_for_the_path"};
  browser_write(deep.path() / "A.ld");
  dialogs->answer(deep.path());
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  frames_until_scanned();
  // The window must already exist to be found by name, hence the resize after the scan's frames.
  // The frames that follow lay the path out again at the new width.
  ImGui::SetWindowSize(ImGui::FindWindowByName(kBrowserWindow), {fw::pt(320), fw::pt(460)});
  ui.frames(2, body());
  const ImRect window = ui.window_rect(kBrowserWindow);
  // Shows that the resize took effect; in a wide window the path would fit on one line and the
  // checks below would say nothing about wrapping.
  ASSERT_LT(window.GetWidth(), fw::pt(330));
  const std::vector<ImRect> path = testing::text_rects(ui, platform::path_display(deep.path()));
  ASSERT_EQ(path.size(), 1u);
  // The text must end within the window's inner padding. The half pixel allows for rounding.
  EXPECT_LE(path[0].Max.x, window.Max.x - ImGui::GetStyle().WindowPadding.x + 0.5f);
  // One line measures 1 line height and two measure 2, so a limit of 1.5 tells them apart without
  // depending on the font.
  EXPECT_GT(path[0].GetHeight(), 1.5f * ImGui::GetTextLineHeight());  // on two lines at least
}

TEST_F(FolderBrowser, ReopeningShowsTheSameLinesWithoutReadingTheFolderAgain) {
  dialogs->answer(folder.path());
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  frames_until_scanned();
  ui.click(testing::close_button_centre(ui, kBrowserWindow), body());
  EXPECT_FALSE(s.dialogs.browse.open);
  browser_write(folder / "c.ld");  // the folder changes on disk meanwhile
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  ui.frames(2, body());
  EXPECT_TRUE(s.dialogs.browse.open);
  // Still the single question from the first opening. With no scan running and c.ld absent from
  // the list, this shows the rows come from what was kept in memory.
  EXPECT_EQ(folder_dialogs(), 1u);
  EXPECT_FALSE(s.dialogs.browse.scan);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ld", "b.CSV", "run1"}));
  EXPECT_FALSE(drawn("c.ld"));
}

TEST_F(FolderBrowser, ChooseCancelledKeepsTheListAndAnotherFolderReplacesIt) {
  dialogs->answer(folder.path());
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  frames_until_scanned();
  // Cancelling must still count as a question asked, hence 2 below, yet change neither the folder
  // nor its rows.
  dialogs->cancel();
  ui.click(testing::text_centre(ui, "Choisir…"), body());
  ui.frames(2, body());
  EXPECT_EQ(folder_dialogs(), 2u);
  EXPECT_EQ(s.dialogs.browse.folder, folder.path());
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ld", "b.CSV", "run1"}));

  TempDir other("vexo_browse_other");
  browser_write(other / "z.pds");
  dialogs->answer(other.path());
  ui.click(testing::text_centre(ui, "Choisir…"), body());
  frames_until_scanned();
  EXPECT_EQ(s.dialogs.browse.folder, other.path());
  EXPECT_EQ(names(), (std::vector<std::string>{"z.pds"}));
  EXPECT_TRUE(drawn("Cosworth PDS"));
  EXPECT_TRUE(s.dialogs.browse.open);
}

TEST_F(FolderBrowser, ANewScanStopsTheOneInProgressAndOnlyItsRowsShow) {
  // A folder with hundreds of entries gives the first scan plenty to read. No frame runs before
  // the second scan is asked for, so rows of the first would show up in the names if they were not
  // discarded.
  dialogs->answer(VEXO_FIXTURES_DIR "/folder_browser/many");
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  dialogs->answer(folder.path());
  scan_run_folder(s.dialogs.browse, s.ui->file_dialogs.get());
  frames_until_scanned();
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ld", "b.CSV", "run1"}));
}

TEST_F(FolderBrowser, ADoubleClickOpensTheLineAndClosesTheWindowASingleClickDoesNot) {
  dialogs->answer(folder.path());
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  frames_until_scanned();
  const ImVec2 csv = testing::text_centre(ui, "b.CSV");
  ui.click(csv, body());
  // Without this wait the single click could pair with the first press of the double click further
  // down.
  ui.frames(20, body());  // well past the double-click delay
  EXPECT_TRUE(s.dialogs.browse.open);
  EXPECT_FALSE(s.loaded.session);

  double_click(csv);
  // The double click starts the opening; it has to be carried through before the session and the
  // status can be read.
  testing::finish_opening(s);
  EXPECT_FALSE(s.dialogs.browse.open);
  ASSERT_TRUE(s.loaded.session);
  EXPECT_EQ(s.prefs.user.last_file, platform::path_display(folder / "b.CSV"));
  EXPECT_FALSE(s.status.error_text);
  // Closing keeps the list for the next opening.
  EXPECT_EQ(names(), (std::vector<std::string>{"A.ld", "b.CSV", "run1"}));
}

TEST_F(FolderBrowser, ARunFolderGoesToTheRunReaderAndItsErrorClosesTheWindowAllTheSame) {
  dialogs->answer(folder.path());
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  frames_until_scanned();
  double_click(testing::text_centre(ui, "run1"));
  testing::finish_opening(s);
  EXPECT_FALSE(s.dialogs.browse.open);
  EXPECT_FALSE(s.loaded.session);
  // Reading the same folder directly gives the expected error text, so the test holds whatever the
  // reader's wording. The window adds the entry's name in front.
  const auto direct = import_wintax_run(folder / "run1");
  ASSERT_FALSE(direct);
  ASSERT_TRUE(s.status.error_text);
  EXPECT_EQ(*s.status.error_text, "run1 : " + direct.error());
}

TEST_F(FolderBrowser, AFolderOfHundredsShowsTheRowsInViewAndScrollsToTheLast) {
  dialogs->answer(VEXO_FIXTURES_DIR "/folder_browser/many");
  open_folder_browser(s.dialogs.browse, s.ui->file_dialogs.get());
  frames_until_scanned();
  // Enough rows to overflow a window 460 points high, without which the scrolling checks would
  // mean nothing.
  ASSERT_GT(s.dialogs.browse.entries.size(), 300u);
  EXPECT_TRUE(drawn("empty.pds"));  // after the line whose name is not valid Unicode
  EXPECT_TRUE(drawn("export 0.csv"));
  EXPECT_FALSE(drawn("Été.csv"));  // the last line, far below
  const ImRect window = ui.window_rect(kBrowserWindow);
  // ImGui sends the wheel to the window under the pointer, so the pointer has to be over the list
  // first.
  ui.mouse_move(window.GetCenter());
  // 40 turns of 20 notches go far beyond the list's length. ImGui stops the scroll at the end, so
  // overshooting leaves the last row in view.
  for (int i = 0; i < 40; ++i) {
    ui.wheel(-20);
    ui.frame(body());
  }
  ui.frames(2, body());
  EXPECT_TRUE(drawn("Été.csv"));
  // The early row is no longer drawn, so the list really moved instead of drawing all its rows at
  // once.
  EXPECT_FALSE(drawn("empty.pds"));
}

}  // namespace
}  // namespace vexo
