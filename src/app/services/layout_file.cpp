#include "app/services/layout_file.h"

#include <imgui.h>

#include <chrono>
#include <string>

#include "app/services/layout_autosave.h"
#include "app/services/map_key_store.h"
#include "base/atomic_file.h"
#include "base/platform.h"
#include "settings/layout_config_json.h"
#include "settings/settings_file_limit.h"

namespace vexo {
namespace {

// The frame's clock and pointer: ImGui's when a frame is under way, so that headless frames
// pace the writes as the real ones do.
AutosaveFrame current_frame() {
  AutosaveFrame frame;
  if (ImGui::GetCurrentContext() != nullptr) {
    frame.now_s = ImGui::GetTime();
    for (int button = 0; button < ImGuiMouseButton_COUNT; ++button) {
      frame.pointer_held = frame.pointer_held || ImGui::IsMouseDown(button);
    }
  } else {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    frame.now_s = std::chrono::duration<double>(since_start).count();
  }
  return frame;
}

}  // namespace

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

void autosave_layout(AppState& state) {
  if (!state.loaded.session) return;
  autosave_layout_at(state, AutosavePlaces{layout_file_path(), map_key_folder()}, current_frame());
}

void autosave_layout_before_close(AppState& state) {
  if (!state.loaded.session) return;
  AutosaveFrame frame = current_frame();
  frame.closing = true;
  autosave_layout_at(state, AutosavePlaces{layout_file_path(), map_key_folder()}, frame);
}

}  // namespace vexo
