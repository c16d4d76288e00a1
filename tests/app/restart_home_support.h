#pragma once
// The program started in whole headless frames over a small V3D session, in French, in a
// private home folder: the base of the tests that quit or restart it and look at what it
// left there (its automatic layout, its session files).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "VexoFramework/testing/headless.h"
#include "VexoFramework/testing/scripted_file_dialogs.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "data/v3d_writer.h"
#include "shell_test_support.h"
#include "testing/scoped_env_var.h"
#include "testing/scoped_lang.h"

namespace vexo::testing {

class RestartHome : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        write_v3d_file(sample_, small_session(200, {"rpm", "speed", "gear"}), LapConfig{}, {}));
  }
  // A program started with `file` on its command line, the read done, the About closed.
  AppState start(std::optional<std::string> file) {
    auto dialogs = std::make_unique<fw::testing::ScriptedFileDialogs>();
    dialogs_ = dialogs.get();
    AppState s = new_app_state(std::move(file), std::move(dialogs));
    finish_opening(s);
    s.dialogs.about.open = false;
    return s;
  }
  void run(AppState& s, int frames = 1) {
    ui_.frames(frames, [&] { app_update(s); });
  }
  std::filesystem::path auto_file() const { return home_.path() / ".vexo3d_viewer_layout.json"; }

  ScopedLang lang_{Lang::Fr};
  TempHome home_;
  // The key store must not reach the user's own configuration folder either.
  ScopedEnvVar config_{"XDG_CONFIG_HOME", (home_.path() / "config").c_str()};
  std::filesystem::path sample_ = home_.path() / "run.v3d";
  fw::testing::ScriptedFileDialogs* dialogs_ = nullptr;
  fw::testing::HeadlessUi ui_;
};

}  // namespace vexo::testing
