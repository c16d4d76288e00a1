/*
 * Points GStreamer at a plugin folder shipped beside the executable, and changes nothing when
 * there is none. Planning is kept apart from applying: the plan is computed from paths alone, then
 * the last function creates the registry folder and edits the process environment. It has to run
 * before GStreamer is initialised, which is when these variables are read.
 */
#include "video_gst/gst_environment.h"

#include <cstdlib>
#include <system_error>

#include "base/platform.h"

namespace vexo {

namespace fs = std::filesystem;

std::optional<fs::path> plugins_dir_in(const fs::path& exe_dir) {
  const fs::path dir = exe_dir / "gstreamer" / "plugins";
  std::error_code ec;
  // The error code makes a missing or unreachable folder count as absent instead of throwing.
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  return dir;
}

std::optional<fs::path> find_gstreamer_plugins_dir() {
  const auto exe_dir = platform::executable_dir();
  if (!exe_dir || exe_dir->empty()) return std::nullopt;
  return plugins_dir_in(*exe_dir);
}

std::optional<GstEnvironmentPlan> plan_gstreamer_environment(
    const std::optional<fs::path>& plugins_dir, const std::optional<fs::path>& app_data_dir,
    const fs::path& temp_dir) {
  if (!plugins_dir) return std::nullopt;
  GstEnvironmentPlan plan;
  // Falls back to the temporary folder when no application data folder is known.
  plan.registry_dir = (app_data_dir ? *app_data_dir : temp_dir) / "VexoViewer";
  const fs::path registry = plan.registry_dir / "gstreamer-registry-x86_64.bin";
  // An entry without a value is removed from the environment, so inherited plugin paths cannot add
  // plugins from elsewhere to the bundled ones.
  plan.changes = {
      {"GST_PLUGIN_SYSTEM_PATH_1_0", platform::path_display(*plugins_dir)},
      {"GST_PLUGIN_PATH_1_0", std::nullopt},
      {"GST_PLUGIN_PATH", std::nullopt},
      {"GST_REGISTRY_1_0", platform::path_display(registry)},
      {"GST_REGISTRY_FORK", std::string("no")},
  };
  return plan;
}

void setup_gstreamer_environment() {
  std::error_code ec;
  fs::path temp_dir = fs::temp_directory_path(ec);
  if (ec) temp_dir = "/tmp";
  const auto plan = plan_gstreamer_environment(find_gstreamer_plugins_dir(),
                                               platform::local_app_data_dir(), temp_dir);
  if (!plan) return;
  // A registry that cannot be written only costs GStreamer a rescan at each start.
  fs::create_directories(plan->registry_dir, ec);
  for (const EnvChange& change : plan->changes) {
    if (change.value) {
      platform::set_env(change.name.c_str(), *change.value);
    } else {
      ::unsetenv(change.name.c_str());
    }
  }
}

}  // namespace vexo
