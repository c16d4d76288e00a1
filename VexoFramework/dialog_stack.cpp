/*
 * Stamps frame numbers into the windows' storage and edits ImGui's window order by them.
 * begin_dialog_frame marks last frame's topmost dialog for Escape, begin_dialog reads the mark in
 * the same frame, and end_dialog_frame reorders once the windows have stamped themselves, so the
 * calls must keep this order.
 */
#include "VexoFramework/dialog_stack.h"

#include <imgui_internal.h>

#include <vector>

#include "VexoFramework/context.h"
#include "VexoFramework/kept_inside.h"

namespace vexo::fw {
namespace {

// Keys of the windows' own storage: frame numbers, 0 for never.
const ImGuiID kDialogFrame = ImHashStr("vexo_dialog_frame");
const ImGuiID kFloatingFrame = ImHashStr("vexo_floating_frame");
const ImGuiID kEscapeFrame = ImHashStr("vexo_escape_frame");

bool shown_as(const ImGuiWindow* w, ImGuiID key, int frame) {
  // A missing key reads as 0, so frame 0 is refused; otherwise windows never stamped would match
  // in frame 1, when the last frame is 0.
  return frame > 0 && w->StateStorage.GetInt(key, 0) == frame;
}

}  // namespace

void begin_dialog_frame(bool escape_may_close) {
  if (!escape_may_close) return;
  const int last = ImGui::GetFrameCount() - 1;
  // The topmost is the last in ImGui's display order, back to front.
  ImGuiWindow* top = nullptr;
  for (ImGuiWindow* w : GImGui->Windows) {
    if (w->WasActive && shown_as(w, kDialogFrame, last)) top = w;
  }
  if (top && context().keyboard.consume_key(Key::Escape)) {
    top->StateStorage.SetInt(kEscapeFrame, ImGui::GetFrameCount());
  }
}

bool begin_dialog(const char* name, bool* open, ImGuiWindowFlags flags) {
  keep_window_inside(name, display_area());
  const bool shown = ImGui::Begin(name, open, flags);
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const int frame = ImGui::GetFrameCount();
  w->StateStorage.SetInt(kDialogFrame, frame);
  // The mark counts only in the frame it was made, so an old Escape cannot close a reopened
  // dialog.
  if (open && shown_as(w, kEscapeFrame, frame)) *open = false;
  return shown;
}

void note_floating_window() {
  ImGui::GetCurrentWindow()->StateStorage.SetInt(kFloatingFrame, ImGui::GetFrameCount());
}

void end_dialog_frame() {
  ImVector<ImGuiWindow*>& order = GImGui->Windows;
  const int frame = ImGui::GetFrameCount();
  int top_floating = -1;
  for (int i = 0; i < order.Size; ++i) {
    if (shown_as(order[i], kFloatingFrame, frame)) top_floating = i;
  }
  if (top_floating < 0) return;
  std::vector<ImGuiWindow*> lifted, rest;
  for (int i = 0; i < order.Size; ++i) {
    const bool below_dialog = i < top_floating && shown_as(order[i], kDialogFrame, frame);
    (below_dialog ? lifted : rest).push_back(order[i]);
  }
  if (lifted.empty()) return;
  const ImGuiWindow* anchor = order[top_floating];
  int at = 0;
  // Back to front, dialog A, floating F, dialog B, floating G, menu M becomes F, G, A, B, M.
  for (ImGuiWindow* w : rest) {
    order[at++] = w;
    if (w == anchor) {
      for (ImGuiWindow* d : lifted) order[at++] = d;
    }
  }
}

}  // namespace vexo::fw
