#include "session/layout/layout_file.h"

#include <string>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "session/layout/map_key_store.h"
#include "settings/layout_config_json.h"
#include "settings/settings_file_limit.h"

namespace vexo {

std::filesystem::path layout_file_path() {
  if (auto home = platform::user_profile_dir()) return *home / ".vexo3d_viewer_layout.json";
  // No profile folder at all: nothing is read or written rather than the working folder.
  return {};
}

std::optional<LayoutConfig> read_layout_file(const std::filesystem::path& path) {
  auto bytes = read_file_bytes_at_most(path, kSettingsFileLimitBytes);
  if (!bytes) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto layout = read_layout_document(text);
  if (!layout) return std::nullopt;
  return std::move(layout).value();
}

Result<void> write_layout_file(const LayoutConfig& layout, const std::filesystem::path& path) {
  // The key belongs to the user's key file alone, whatever the record was given.
  if (!layout.maptiler_key.empty()) {
    LayoutConfig keyless = layout;
    keyless.maptiler_key.clear();
    return write_file_atomic(path, write_layout_config_pretty(keyless));
  }
  return write_file_atomic(path, write_layout_config_pretty(layout));
}

}  // namespace vexo
