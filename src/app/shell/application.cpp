#include "app/shell/application.h"

#include <fmt/format.h>

#include <memory>

#include "VexoFramework/embedded_file.h"
#include "VexoFramework/platform/file_dialogs.h"
#include "VexoFramework/theme.h"
#include "app/dialogs/quit_confirm_window.h"
#include "app/shell/app_update.h"
#include "app/shell/new_app_state.h"
#include "base/platform.h"
#include "base/thread_retirement.h"
#include "settings/prefs.h"
#include "video_gst/gst_environment.h"
#include "video_gst/video_self_test.h"
#include "video_monitor/video_monitor.h"

namespace vexo {

namespace {

class VexoApp final : public fw::App {
 public:
  explicit VexoApp(AppState state) : state_(std::move(state)) {}
  void update(fw::FrameworkContext&) override { app_update(state_); }
  bool close_allowed(fw::FrameworkContext&) override { return quit_requested(state_); }

 private:
  AppState state_;
};

}  // namespace

fw::AppCreator create_vexo_app(std::function<void(AppState&)> prepare) {
  return [prepare](fw::CreationContext& creation) -> std::unique_ptr<fw::App> {
    // Fonts and theme first, so the state and the first frame already see them.
    fw::install_framework(creation.fw, creation.settings);
    AppState state = new_app_state(creation.startup_file, fw::make_gtk_file_dialogs());
    if (prepare) prepare(state);
    return std::make_unique<VexoApp>(std::move(state));
  };
}

int app_main(int argc, char** argv) {
  setup_gstreamer_environment();
  if (const auto test_file = platform::env("VEXO_ESSAI_VIDEO"))
    return run_video_self_test(*test_file);
  std::optional<std::string> startup_file;
  if (argc >= 2) startup_file = argv[1];
  const Prefs prefs = load_prefs();
  const std::string version = fmt::format("{:04d}", VEXO_BUILD_NUMBER);
  fw::LaunchOptions options;
  options.app_name = "VexoViewer";
  options.version = version;
  // The window icon is the maker's mark, the picture the About window also shows.
  if (fw::assets::images_count > 0) {
    options.icon =
        std::span<const unsigned char>(fw::assets::images[0].data, fw::assets::images[0].size);
  }
  auto result = fw::launch_app(options, prefs.user.appearance, prefs.user.lang,
                               std::move(startup_file), create_vexo_app());
  // The program's state is gone: the work dropped with it, and the load monitor, end before
  // the program does.
  stop_video_monitor();
  join_retired_threads();
  if (!result) {
    fmt::print(stderr, "{}\n", result.error());
    return 1;
  }
  return 0;
}

}  // namespace vexo
