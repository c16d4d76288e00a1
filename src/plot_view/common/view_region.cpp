/*
 * Gives a view its drawing area and tells it what the pointer does there. take_view_region claims
 * the space and sorts presses into clicks, right clicks and drags; a view can pass right_clicked
 * on as `open` to begin_view_popup. The hint functions serve a window with nothing to draw.
 */
#include "plot_view/common/view_region.h"

#include <fmt/format.h>

#include <algorithm>

#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"

namespace vexo {

namespace {

constexpr float kClickSlop = 3.0f;   // points the pointer may move for a press to stay a click
constexpr float kHintMargin = 8.0f;  // points kept free on each side of a centred hint

// Cuts a long name at 63 characters, leaving room for the terminator; prefix "gg" and id 12 give
// "gg12".
void popup_name(char (&out)[64], std::string_view prefix, std::uint64_t window_id) {
  const auto end = fmt::format_to_n(out, sizeof out - 1, "{}{}", prefix, window_id).out;
  *end = '\0';
}

}  // namespace

ViewRegion take_view_region(std::string_view prefix, std::uint64_t window_id) {
  ViewRegion r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 origin = window->DC.CursorPos;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  r.rect = ImRect(origin, {origin.x + std::max(avail.x, 1.0f), origin.y + std::max(avail.y, 1.0f)});
  r.painter = window->DrawList;
  ImGui::ItemSize(r.rect.GetSize());
  char name[64];
  popup_name(name, prefix, window_id);
  r.id = window->GetID(name);
  // A clipped region still returns its rectangle, painter and id, and has already taken its space
  // in the layout, but reports no input.
  if (!ImGui::ItemAdd(r.rect, r.id)) return r;
  bool hovered = false, held = false;
  const bool released =
      ImGui::ButtonBehavior(r.rect, r.id, &hovered, &held,
                            ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                ImGuiButtonFlags_PressedOnClickRelease);
  r.hovered = hovered;
  const ImGuiIO& io = ImGui::GetIO();
  // ButtonBehavior also reports a hold by the right button, hence the test of the left one.
  r.active = held && io.MouseDown[ImGuiMouseButton_Left];
  if (r.active) r.drag = io.MouseDelta;
  if (released) {
    if (io.MouseReleased[ImGuiMouseButton_Right]) {
      r.right_clicked = true;
    } else {
      // Compares squares: a pointer that strayed (2, 2) gives 8, within 9, and is a click; (3, 1)
      // gives 10 and is not. The largest distance since the press counts, so coming back to the
      // start does not make a drag a click.
      r.clicked = io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] <= kClickSlop * kClickSlop;
    }
  }
  return r;
}

bool begin_view_popup(std::string_view prefix, std::uint64_t window_id, bool open) {
  char name[64];
  char popup[64];
  popup_name(name, prefix, window_id);
  const auto end = fmt::format_to_n(popup, sizeof popup - 1, "{}_menu", name).out;
  *end = '\0';
  // Opening is asked for once, while BeginPopup must run every frame with the same name and under
  // the same ID stack to find the popup.
  if (open) ImGui::OpenPopup(popup);
  return ImGui::BeginPopup(popup);
}

void end_view_popup() {
  ImGui::EndPopup();
}

void show_centred_hint(std::string_view text, ImFont* font, ImU32 colour) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const ImVec2 from = window->DC.CursorPos;
  const ImVec2 space = ImMax(ImGui::GetContentRegionAvail(), ImVec2{0.0f, 0.0f});
  const ImRect lines = fw::paint_centred_wrapped(window->DrawList, font, {from, from + space},
                                                 fw::pt(kHintMargin), colour, text);
  // The item covers the painted lines, not the whole space; id 0 makes it one that takes no
  // clicks.
  ImGui::SetCursorScreenPos(lines.Min);
  ImGui::ItemSize(lines.GetSize());
  ImGui::ItemAdd(lines, 0);
}

void show_drop_hint(std::string_view text) {
  show_centred_hint(text, ImGui::GetFont(), ImGui::GetColorU32(ImGuiCol_TextDisabled));
}

}  // namespace vexo
