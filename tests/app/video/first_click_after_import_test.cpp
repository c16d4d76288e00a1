// A video imported beside an open session opens the merge window, which takes the focus as
// it appears: a click on play in the very next frames must still start the video.
#include <gtest/gtest.h>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "app/ui/ui_state.h"
#include "data/v3d_writer.h"
#include "session/video/video_attach.h"
#include "testing/headless_item_lookup.h"
#include "testing/scoped_lang.h"
#include "testing/skip_gstreamer_under_tsan.h"

namespace vexo {
namespace {

TEST(FirstClickAfterImport, PlayActsOnTheFramesRightAfterTheImport) {
  // The view opens the video's decoder, a GStreamer pipeline.
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  for (const int frames_before : {1, 2, 3}) {
    SCOPED_TRACE(frames_before);
    ScopedLang lang(Lang::Fr);
    testing::TempHome home;
    fw::testing::HeadlessUi ui(fw::Settings{}, {1200, 800});
    const auto path = home.path() / "sample.v3d";
    ASSERT_TRUE(write_v3d_file(path, testing::small_session(200, {"a"}), LapConfig{}, {}));
    AppState s = testing::started_app(path.string());
    const auto body = [&] { app_update(s); };
    ui.frames(3, body);
    static_cast<fw::testing::ScriptedFileDialogs&>(*s.ui->file_dialogs)
        .answer(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4");
    ui.frame([&] {
      app_update(s);
      open_gopro_vbox_video(s, s.ui->file_dialogs.get());
    });
    ASSERT_TRUE(s.media.video);
    ASSERT_TRUE(s.dialogs.merge.open);
    ui.frames(frames_before, body);
    // The video is the only pane: play is the first button of its tile's first row.
    const ImGuiWindow* tile = testing::active_window_with("vexo_central/tile_");
    ASSERT_TRUE(tile);
    const float h = ImGui::GetFrameHeight();
    ui.mouse_move(tile->Pos + ImVec2{h * 0.5f + 3.0f, h * 0.5f});
    ui.mouse_down(0);
    ui.frame(body);
    ui.mouse_up(0);
    ui.frame(body);
    EXPECT_TRUE(s.media.video->playing);
  }
}

}  // namespace
}  // namespace vexo
