// The automatic layout is one file for every session, but what it holds of one file stays
// with that file: its video, the ranges its windows were shown at, and a reset made by the
// close. Each case saves a layout with a session of file A, a window and a video, closes or
// not, and opens A again or another file.
#include "session/layout/layout_session_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/shell_test_support.h"
#include "session/install/session_install.h"
#include "session/layout/layout_autosave.h"
#include "session/layout/layout_file.h"
#include "session/video/video_attach.h"
#include "session/view/tabs.h"
#include "testing/scoped_lang.h"
#include "tools/sample_session.h"
#include "video_model/video_config.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

const fs::path kKarma = VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4";

class LayoutAcrossSessions : public ::testing::Test {
 protected:
  LayoutAcrossSessions() {
    s.view.tabs.push_back(new_panel_tab("Panneau 1"));
    std::ofstream(file_a) << "a";
    std::ofstream(file_b) << "b";
  }
  void open(const fs::path& source) {
    ASSERT_TRUE(install_session(s, testing::small_session(100, {"rpm", "speed"}, source.string()),
                                std::nullopt));
  }
  // The frame's last step, as the program runs it.
  void save() {
    autosave_layout_at(s, s.view.layout_save, s.view.last_layout_bytes, s.status,
                       AutosavePlaces{layout_file_path(), std::nullopt},
                       AutosaveFrame{.now_s = clock_s += 1.0});
  }
  // File A with a window of both channels and the karma video, as the frames save it; the
  // views the frames drew are A's from now on.
  void work_on_a() {
    open(file_a);
    PlotWindow w = testing::window_of_channels(*s.loaded.session, {0, 1});
    s.view.windows.push_back(std::move(w));
    s.media.video = new_video_window(VideoSource{.path = kKarma});
    save();
    s.view.forget_plot_views = false;
  }

  testing::TempHome home;
  ScopedLang lang{Lang::Fr};
  fs::path file_a = home.path() / "a.csv";
  fs::path file_b = home.path() / "b.csv";
  AppState s;
  double clock_s = 0.0;
};

TEST_F(LayoutAcrossSessions, VideoViewsAndResetFollowTheFileTheLayoutWasSavedWith) {
  enum class Close { None, Keep, Reset };
  struct Case {
    const char* what;
    Close close;
    bool same_file;
    bool video;       // the video comes back
    bool views_kept;  // the windows keep the ranges they were shown at
    std::size_t windows;
  } cases[] = {
      {"A again", Close::None, true, true, true, 1},
      {"another file", Close::None, false, false, false, 1},
      {"A after a close", Close::Keep, true, false, true, 1},
      {"another file after a close", Close::Keep, false, false, false, 1},
      {"A after a close with reset", Close::Reset, true, false, true, 0},
      {"another file after a close with reset", Close::Reset, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s = AppState{};
    s.view.tabs.push_back(new_panel_tab("Panneau 1"));
    fs::remove(layout_file_path());
    work_on_a();
    if (c.close != Close::None) {
      close_session(s, c.close == Close::Reset);
      // What the close left is what the file holds, whatever the next session is.
      const auto closed = read_layout_file(layout_file_path());
      ASSERT_TRUE(closed);
      EXPECT_FALSE(closed->video);
      EXPECT_EQ(closed->tabs.at(0).windows.size(), c.windows);
    }
    open(c.same_file ? file_a : file_b);
    EXPECT_EQ(s.media.video.has_value(), c.video);
    if (c.video) EXPECT_TRUE(fs::equivalent(s.media.video->path, kKarma));
    EXPECT_EQ(s.view.forget_plot_views, !c.views_kept);
    ASSERT_EQ(s.view.tabs.size(), 1u);
    EXPECT_EQ(s.view.windows.size(), c.windows);
    // The next frame's save names the file now open.
    save();
    const auto saved = read_layout_file(layout_file_path());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->session_file, (c.same_file ? file_a : file_b).string());
  }
}

// The path the file is reopened by may be written another way; a layout of an older version
// names no file and so belongs to none.
TEST_F(LayoutAcrossSessions, TheFileIsTheOneOnDiskAndAnUnnamedOneIsAnothers) {
  work_on_a();
  open(home.path() / "." / "a.csv");
  EXPECT_TRUE(s.media.video);
  EXPECT_FALSE(s.view.forget_plot_views);

  LayoutConfig older = *read_layout_file(layout_file_path());
  older.session_file.reset();
  ASSERT_TRUE(write_layout_file(older, layout_file_path()));
  open(file_a);
  EXPECT_FALSE(s.media.video);
  EXPECT_TRUE(s.view.forget_plot_views);
  EXPECT_EQ(s.view.windows.size(), 1u);

  EXPECT_FALSE(session_file_of(testing::small_session(2, {"v"}, "")));
}

// A video attached alone becomes its own session; the sample opened next is another file,
// which neither shows that video nor gets the channels its sound would give.
TEST_F(LayoutAcrossSessions, AVideoAttachedAloneStaysWithItsOwnRecording) {
  open_camera_recording(s, kKarma);
  ASSERT_TRUE(s.media.video);
  save();
  ASSERT_TRUE(read_layout_file(layout_file_path())->video);
  SampleSession sample = make_sample_session();
  const std::size_t channels = sample.dataset.channels.size();
  ASSERT_TRUE(install_session(s, std::move(sample.dataset), std::nullopt));
  EXPECT_FALSE(s.media.video);
  EXPECT_FALSE(find_channel_exact(*s.loaded.session, "RPM_VIDEO"));
  EXPECT_GE(s.loaded.session->channels.size(), channels);
}

}  // namespace
}  // namespace vexo
