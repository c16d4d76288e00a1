/*
 * Points GStreamer at a plug-in folder shipped beside the executable through environment
 * variables, which GStreamer reads when it initialises, so the setup has to run before that.
 */
#include "session/shell/video_startup.h"

#include <fmt/core.h>

#include <filesystem>
#include <system_error>

#include "base/platform.h"

namespace vexo {

void setup_gstreamer_environment() {
  const auto dir = platform::executable_dir();
  if (!dir) return;
  const auto plugins = *dir / "gstreamer-1.0";
  std::error_code ec;
  // With the error code, a folder that is absent or cannot be examined gives false instead of
  // throwing, and the environment stays as it was.
  if (!std::filesystem::is_directory(plugins, ec)) return;
  platform::set_env("GST_PLUGIN_SYSTEM_PATH", platform::path_display(plugins));
  platform::set_env("GST_PLUGIN_PATH", platform::path_display(plugins));
  if (const auto cache = platform::local_app_data_dir()) {
    platform::set_env("GST_REGISTRY", platform::path_display(*cache / "vexoviewer" / "gst-registry.bin"));
  }
}

int run_video_self_test(const std::string& path) {
  // Video decoding is not part of this build yet: the test cannot pass.
  fmt::print(stderr, "video self-test unavailable: {}\n", path);
  return 2;
}

}  // namespace vexo
