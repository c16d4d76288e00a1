#include "app/services/layout_file.h"

#include "base/platform.h"

// Placeholder until the layout file lands.
namespace vexo {

std::filesystem::path layout_file_path() {
  if (auto home = platform::user_profile_dir()) return *home / ".vexo3d_viewer_layout.json";
  return "vexo3d_layout.json";
}

std::optional<LayoutConfig> read_layout_file(const std::filesystem::path&) {
  return std::nullopt;
}
Result<void> write_layout_file(const LayoutConfig&, const std::filesystem::path&) {
  return Ok();
}
void autosave_layout(AppState&) {}

}  // namespace vexo
