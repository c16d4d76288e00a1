/*
 * Paces the automatic layout save: it samples the time and the mouse buttons, then hands them to
 * autosave_layout_at with the layout file's path, the map key folder and the caller's save
 * records. Both entry points do nothing until a session is loaded, and they differ only in the
 * closing flag set on the frame.
 */
#include "app/layout/layout_autosave_step.h"

#include <imgui.h>

#include <chrono>

#include "session/layout/layout_autosave.h"
#include "session/layout/layout_file.h"
#include "session/layout/map_key_store.h"

namespace vexo {
namespace {

// The frame's clock and pointer: ImGui's when a frame is under way, so that headless frames
// pace the writes as the real ones do.
AutosaveFrame current_frame() {
  AutosaveFrame frame;
  if (ImGui::GetCurrentContext() != nullptr) {
    frame.now_s = ImGui::GetTime();
    // A drag with any mouse button counts as holding the pointer, not just the left one.
    for (int button = 0; button < ImGuiMouseButton_COUNT; ++button) {
      frame.pointer_held = frame.pointer_held || ImGui::IsMouseDown(button);
    }
  } else {
    // Without an ImGui context there is no pointer to read, so pointer_held keeps its default and
    // only the time is filled in.
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    frame.now_s = std::chrono::duration<double>(since_start).count();
  }
  return frame;
}

}  // namespace

void autosave_layout(const AppState& state, LayoutSaveState& save, std::vector<char>& last_bytes,
                     StatusLine& status) {
  if (!state.loaded.session) return;
  autosave_layout_at(state, save, last_bytes, status,
                     AutosavePlaces{layout_file_path(), map_key_folder()}, current_frame());
}

void autosave_layout_before_close(const AppState& state, LayoutSaveState& save,
                                  std::vector<char>& last_bytes, StatusLine& status) {
  if (!state.loaded.session) return;
  AutosaveFrame frame = current_frame();
  frame.closing = true;
  autosave_layout_at(state, save, last_bytes, status,
                     AutosavePlaces{layout_file_path(), map_key_folder()}, frame);
}

}  // namespace vexo
