/*
 * Implements a number field with two states, told apart by whether the framework's pending texts
 * hold one for the field's id. Without a text it is a button that adds the pointer's sideways
 * movement to the value; a double click or Ctrl+click stores a text, and from the next frame the
 * field is a text input until the edit is committed and the text erased. One function runs both
 * states and reports change and hold separately, which lets the committed variant wait for the end
 * of a drag.
 */
#include "plot_view/common/drag_value.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VexoFramework/context.h"
#include "VexoFramework/number_parse.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/input.h"
#include "i18n/i18n.h"
#include "plot_model/common/tick_labels.h"

namespace vexo {
namespace {

// A NaN comes through std::clamp unchanged, so the drag replaces a non-finite base by 0 before
// calling this.
double clamped(double v, const DragOptions& options) {
  return std::clamp(v, options.min, options.max);
}

// With trim_zeros, "2.500" becomes "2.5", "3.000" becomes "3", and -0.0001 at three decimals goes
// from "-0.000" to "0". The test for a point keeps "100" from losing its zeros, and trimming
// precedes localize_numbers because it looks for a '.'.
std::string shown_text(double value, const DragOptions& options) {
  const double v = std::isfinite(value) ? value : 0.0;
  std::string text = fmt::format("{:.{}f}", v, std::clamp(options.decimals, 0, 12));
  if (options.trim_zeros && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
  }
  return std::string(options.prefix) + localize_numbers(text) + std::string(options.suffix);
}

// The two flags are separate because a drag that pauses reports no change yet is not over.
struct DragOutcome {
  bool changed = false;
  bool held = false;  // a drag is in progress
};

DragOutcome drag_value_outcome(std::string_view id_text, double& value,
                               const DragOptions& options) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return {};
  ImGuiContext& g = *GImGui;
  const ImGuiID id = window->GetID(id_text.data(), id_text.data() + id_text.size());
  fw::FrameworkContext& ctx = fw::context();
  const float width = fw::pt(options.width);
  const int frame = ImGui::GetFrameCount();
  bool changed = false;

  // Typing: the text lives in the framework's per-id texts until it is committed; a field
  // that vanished mid-edit left a stale text, which is dropped and the field drags again.
  if (std::string* pending = ctx.pending_texts.find(id, frame)) {
    ImGui::PushID(static_cast<int>(id));
    ImGui::SetNextItemWidth(width);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // Frames since typing began: the focus request lands a frame or two later, after which
    // a field that is no longer active was left, which commits it.
    const ImGuiID age_key = ImGui::GetID("age");
    const int age = storage->GetInt(age_key, 0);
    // Focus is requested in the first frame alone; repeating it would pull the focus back when the
    // user clicks elsewhere.
    if (age == 0) ImGui::SetKeyboardFocusHere();
    storage->SetInt(age_key, age + 1);
    std::string text = *pending;
    const bool entered = ImGui::InputText("##typed", &text, ImGuiInputTextFlags_EnterReturnsTrue);
    const bool done = entered || ImGui::IsItemDeactivated() || (age >= 3 && !ImGui::IsItemActive());
    if (done) {
      // Text that is not a number leaves the value alone, and the field still goes back to
      // dragging.
      if (const auto v = parse_setting_number(text)) {
        const double c = clamped(*v, options);
        // Compared after clamping, so typing 120 into a field already at its maximum of 98 reports
        // no change.
        if (c != value) {
          value = c;
          changed = true;
        }
      }
      ctx.pending_texts.erase(id);
      storage->SetInt(age_key, 0);
    } else {
      // Stored again with the current frame number, so the text of a field still being drawn does
      // not count as stale.
      ctx.pending_texts.store(id, std::move(text), frame);
    }
    ImGui::PopID();
    return {changed, false};
  }

  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, {pos.x + width, pos.y + ImGui::GetFrameHeight()});
  // The space is reserved before ItemAdd can reject a clipped field, so the layout is the same
  // whether or not it is visible.
  ImGui::ItemSize(bb, g.Style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id)) return {};
  bool hovered = false, held = false;
  ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
  const bool start_typing =
      hovered && (ImGui::IsMouseDoubleClicked(0) || (g.IO.KeyCtrl && ImGui::IsMouseClicked(0)));
  if (start_typing) {
    ctx.pending_texts.store(id, localize_numbers(fw::format_number_trimmed(value)), frame);
    // Typing starts afresh, also after an edit that was dropped half-way.
    ImGui::PushID(static_cast<int>(id));
    ImGui::GetStateStorage()->SetInt(ImGui::GetID("age"), 0);
    ImGui::PopID();
    // The click that starts typing also pressed the button; releasing it lets the text input take
    // over next frame.
    ImGui::ClearActiveID();
  } else if (held && g.IO.MouseDelta.x != 0.0f) {
    const double base = std::isfinite(value) ? value : 0.0;
    // Movement is added to the value already clamped: at 5.0 with speed 0.1, 12 pixels give 6.2.
    // Dragging past a limit builds up no excess, so the value moves as soon as the pointer turns
    // back.
    const double next =
        clamped(base + static_cast<double>(g.IO.MouseDelta.x) * options.speed, options);
    if (next != value) {
      value = next;
      changed = true;
    }
  }
  if (hovered || held) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  const ImU32 fill = ImGui::GetColorU32(held      ? ImGuiCol_FrameBgActive
                                        : hovered ? ImGuiCol_FrameBgHovered
                                                  : ImGuiCol_FrameBg);
  ImGui::RenderFrame(bb.Min, bb.Max, fill, true, g.Style.FrameRounding);
  const std::string text = shown_text(value, options);
  ImGui::RenderTextClipped(bb.Min, bb.Max, text.c_str(), text.c_str() + text.size(), nullptr,
                           {0.5f, 0.5f});
  return {changed, held};
}

}  // namespace

bool drag_value(std::string_view id_text, double& value, const DragOptions& options) {
  return drag_value_outcome(id_text, value, options).changed;
}

// While the button is held this returns false and records any movement under a key of the field's
// own id. The first call without a hold reports that movement once and clears the record. A typed
// commit comes with held false and is reported at once.
bool committed_drag_value(std::string_view id_text, double& value, const DragOptions& options) {
  const ImGuiID id = ImGui::GetID(id_text.data(), id_text.data() + id_text.size());
  const DragOutcome outcome = drag_value_outcome(id_text, value, options);
  ImGui::PushID(static_cast<int>(id));
  const ImGuiID moved_key = ImGui::GetID("moved");
  ImGui::PopID();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // A drag that moved the value is remembered until the button is let go.
  if (outcome.held) {
    if (outcome.changed) storage->SetBool(moved_key, true);
    return false;
  }
  const bool moved = storage->GetBool(moved_key, false);
  if (moved) storage->SetBool(moved_key, false);
  return moved || outcome.changed;
}

bool drag_value_row(std::string_view label, std::string_view id, double& value,
                    const DragOptions& options) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
  ImGui::SameLine();
  return drag_value(id, value, options);
}

bool finite_num_input(std::string_view id_source, std::uint64_t salt, std::string_view label,
                      double& value) {
  // Both halves of the salt are folded into the 32 bits PushID takes, so salts that differ only in
  // the upper half still give different ids.
  ImGui::PushID(static_cast<int>(salt ^ (salt >> 32)));
  double typed = value;
  bool changed = fw::num_input(id_source, label, typed);
  ImGui::PopID();
  if (!changed || !std::isfinite(typed)) return false;
  value = typed;
  return true;
}

}  // namespace vexo
