// The program's frames drive the estimate: ticked with a video attached, the sound clip's
// engine speed reaches the session as "RPM_VIDEO" and the status line is left clear.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "VexoFramework/testing/headless.h"
#include "app/shell/app_update.h"
#include "app/shell_test_support.h"
#include "testing/scoped_lang.h"
#include "testing/skip_gstreamer_under_tsan.h"

namespace vexo {
namespace {

using namespace std::chrono_literals;

TEST(EngineSpeedApp, TheFramesWriteTheChannel) {
  VEXO_SKIP_GSTREAMER_UNDER_TSAN();
  ScopedLang lang(Lang::Fr);
  testing::TempHome home;
  AppState s = testing::started_app();
  s.loaded.session = testing::north_east_session();
  s.media.video = new_video_window(
      VideoSource{VEXO_FIXTURES_DIR "/engine_sound/sawtooth_100hz.mp4", std::nullopt, 0.0, false});
  s.analysis.analyseur.estimer_regime = true;
  fw::testing::HeadlessUi ui;
  const auto give_up = std::chrono::steady_clock::now() + 120s;
  do {
    ui.frame([&] { app_update(s); });
    std::this_thread::sleep_for(5ms);
  } while (!find_channel_exact(*s.loaded.session, "RPM_VIDEO") && !s.status.error_text &&
           std::chrono::steady_clock::now() < give_up);
  EXPECT_FALSE(s.status.error_text) << *s.status.error_text;
  EXPECT_TRUE(find_channel_exact(*s.loaded.session, "RPM_VIDEO"));
  EXPECT_FALSE(s.status.status_note);
}

}  // namespace
}  // namespace vexo
