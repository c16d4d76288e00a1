#pragma once
// Dialogs above the floating windows of the central area, and Escape for the topmost one.
// The floating windows come to the front whenever they are clicked or first shown, so a
// dialog opened in the same frame, or left under a window the user then clicked, would be
// out of reach; every frame the dialogs shown are lifted back above them, in their own
// order. Escape closes only the dialog shown topmost in the last frame. Each window keeps
// the frame it was last shown in as a dialog or as a floating window in its own ImGui
// storage, so nothing outlives the windows themselves.

#include <imgui.h>

namespace vexo::fw {

// Before the frame's dialogs. When `escape_may_close` (no text field being typed into, no
// launcher or popup of its own taking Escape) and Escape was pressed this frame, the key is
// taken and the topmost dialog of the last frame is the one it closes.
void begin_dialog_frame(bool escape_may_close);

// ImGui::Begin for a dialog with a close button; `*open` is cleared when Escape closes it.
// The dialog is kept inside the display, also when the main window shrinks under it.
bool begin_dialog(const char* name, bool* open, ImGuiWindowFlags flags = 0);

// Inside a floating window of the central area, right after its Begin.
void note_floating_window();

// After every window of the frame: the dialogs shown lie above the floating windows, right
// above the topmost of them (menus and tooltips above it stay above).
void end_dialog_frame();

}  // namespace vexo::fw
