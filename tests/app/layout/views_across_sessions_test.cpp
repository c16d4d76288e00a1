// The range a time window was shown at belongs to the file it showed, in whole headless
// frames: a window zoomed on a 12 s file keeps its range when that file is opened again,
// while an 18 s file opened next, after a close or not, shows its whole length, and so does
// a window made on it after a close that reset the layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "VexoFramework/testing/headless.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "plot_model/common/plot_window.h"
#include "session/install/session_install.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using fw::testing::HeadlessUi;

class ViewsAcrossSessions : public ::testing::Test {
 protected:
  void run(AppState& s, int frames = 3) {
    ui_.frames(frames, [&] { app_update(s); });
  }
  // 0.1 s between samples: 120 make a 12 s file, 180 an 18 s one.
  void open(AppState& s, const fs::path& file, std::size_t samples) {
    std::ofstream(file) << "x";
    ASSERT_TRUE(
        install_session(s, testing::small_session(samples, {"rpm"}, file.string()), std::nullopt));
  }
  static void add_time_window(AppState& s) {
    PlotWindow w = testing::window_of_channels(*s.loaded.session, {0});
    w.id = s.view.next_window_id++;
    s.view.windows.push_back(std::move(w));
  }

  ScopedLang lang_{Lang::Fr};
  testing::TempHome home_;
  HeadlessUi ui_;
  fs::path file_a_ = home_.path() / "a.csv";
  fs::path file_b_ = home_.path() / "b.csv";
};

TEST_F(ViewsAcrossSessions, AWindowKeepsItsRangeOnlyForItsOwnFile) {
  enum class Close { None, Keep, Reset };
  struct Case {
    const char* what;
    Close close;
    bool same_file;
  } cases[] = {
      {"the 12 s file again", Close::None, true},
      {"an 18 s file", Close::None, false},
      {"an 18 s file after a close", Close::Keep, false},
      {"an 18 s file after a close with reset", Close::Reset, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(home_.path() / ".vexo3d_viewer_layout.json");
    AppState s = testing::started_app();
    open(s, file_a_, 120);
    add_time_window(s);
    run(s);
    s.view.windows.at(0).pending_x_range = XRange{2.0, 5.0};
    run(s);
    ASSERT_NEAR(s.view.windows.at(0).view_start, 2.0, 1e-9);
    ASSERT_NEAR(s.view.windows.at(0).view_end, 5.0, 1e-9);

    if (c.close != Close::None) {
      close_session(s, c.close == Close::Reset);
      run(s);
    }
    if (c.same_file) {
      open(s, file_a_, 120);
    } else {
      open(s, file_b_, 180);
    }
    // The reset left no window: one made on the new file starts from nothing either.
    if (s.view.windows.empty()) add_time_window(s);
    run(s);
    const PlotWindow& w = s.view.windows.at(0);
    if (c.same_file) {
      EXPECT_NEAR(w.view_start, 2.0, 1e-9);
      EXPECT_NEAR(w.view_end, 5.0, 1e-9);
    } else {
      EXPECT_LE(w.view_start, 0.0);
      EXPECT_GE(w.view_end, 17.9);
    }
  }
}

}  // namespace
}  // namespace vexo
