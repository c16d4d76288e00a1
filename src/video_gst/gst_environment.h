#pragma once
// The process environment GStreamer starts in: with a plug-in folder shipped beside the
// executable, that folder is the only plug-in path and the registry is a per-user file, so
// the program never loads the system's plug-ins nor shares their registry.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

// One step on the environment: a value to set, or (no value) a variable to remove.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const EnvChange&) const = default;
};

struct GstEnvironmentPlan {
  std::filesystem::path registry_dir;  // created, with its parents, before the changes
  std::vector<EnvChange> changes;      // applied in this order
};

// "gstreamer/plugins" in the executable's folder when that is a directory.
std::optional<std::filesystem::path> plugins_dir_in(const std::filesystem::path& exe_dir);
std::optional<std::filesystem::path> find_gstreamer_plugins_dir();

// What the setup does for a found plug-in folder (nothing at all without one); the registry
// goes to `app_data_dir`, else to `temp_dir`, under "VexoViewer".
std::optional<GstEnvironmentPlan> plan_gstreamer_environment(
    const std::optional<std::filesystem::path>& plugins_dir,
    const std::optional<std::filesystem::path>& app_data_dir,
    const std::filesystem::path& temp_dir);

// Runs before any thread exists: the environment is not safe to change once one does.
void setup_gstreamer_environment();

}  // namespace vexo
