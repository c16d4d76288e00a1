/*
 * Immediate-mode inputs that edit a variable of the caller. The text field and the toggle write to
 * it directly, while the number input keeps the half-typed text in the context's pending store
 * under the widget id and writes a number only on commit. Ids are hashed from the id text below a
 * fixed prefix per kind of widget, so the same id text can serve different kinds.
 */
#include "VexoFramework/widgets/input.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/number_parse.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/theme.h"
#include "VexoFramework/widgets/paint.h"
#include "i18n/i18n.h"

namespace vexo::fw {

LabelParts split_label(std::string_view label) {
  // The first "##" splits: "Find##search" gives "Find" and "search", and "##search" gives an empty
  // shown text. Both parts are views into the label, so they last no longer than its characters.
  const std::size_t mark = label.find("##");
  if (mark == std::string_view::npos) return {label, label};
  return {label.substr(0, mark), label.substr(mark + 2)};
}

Response text_field(std::string& text, std::string_view label) {
  Response r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return r;
  const Palette& pal = current_palette();
  const auto [placeholder, id_text] = split_label(label);
  ImGui::PushID("vexo_text_field");
  const ImGuiID id = window->GetID(id_text.data(), id_text.data() + id_text.size());
  // Pushing the field's own id gives the inner edit, the clear button and the refocus flag
  // separate ids in each field.
  ImGui::PushID(static_cast<int>(id));
  ImGuiStorage* storage = window->DC.StateStorage;

  const Margins m{pt(8), pt(8), 0, 0};
  const float width = ImGui::GetContentRegionAvail().x;
  const float row_h = std::max(pt(24), ImGui::GetFrameHeight());
  const ImVec2 start = window->DC.CursorPos;
  const ImRect bb(start, {start.x + width, start.y + row_h});
  ImDrawList* dl = window->DrawList;
  dl->AddRectFilled(bb.Min, bb.Max, widget_color(pal.field_fill), pt(4));
  dl->AddRect(bb.Min, bb.Max, widget_color(pal.border), pt(4), 0, pt(1));

  const float gap = pt(6), icon_px = pt(13);
  Image search = icon_image("search", 13, pal.text_muted);
  search.tint = widget_color(pal.text_muted);
  draw_image(dl, search, {start.x + m.left, bb.GetCenter().y - search.size.y * 0.5f});

  // Taken before the edit runs, so the width kept free and the clear button agree within the
  // frame. After the first typed character the button appears one frame later.
  const bool has_text = !text.empty();
  const float edit_x = start.x + m.left + icon_px + gap;
  // At one pixel per point, a field 200 wide starts its edit at 8 + 13 + 6 = 27 and leaves 200 - 8
  // - 27 = 165 for it, or 141 beside the clear button.
  const float edit_w = std::max(pt(10), bb.Max.x - m.right - edit_x - (has_text ? pt(24) : 0.0f));
  const ImGuiID refocus_key = ImGui::GetID("refocus");
  // Uses up the request left by the clear button. It must come before the edit is submitted,
  // because SetKeyboardFocusHere(0) aims at the next widget.
  if (storage->GetBool(refocus_key, false)) {
    storage->SetBool(refocus_key, false);
    ImGui::SetKeyboardFocusHere(0);
  }
  ImGui::SetCursorScreenPos({edit_x, bb.GetCenter().y - ImGui::GetFrameHeight() * 0.5f});
  ImGui::SetNextItemWidth(edit_w);
  // The field's background and border are already painted, so ImGui's own frame is made invisible
  // in all three states.
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, ImGui::GetStyle().FramePadding.y});
  const std::string hint(placeholder);
  r.changed = ImGui::InputTextWithHint("##edit", hint.c_str(), &text);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(3);
  // These queries refer to the last submitted item, so they have to run before the clear button is
  // added.
  r.id = ImGui::GetItemID();
  r.has_focus = ImGui::IsItemActive();
  r.lost_focus = ImGui::IsItemDeactivated();
  r.hovered = ImGui::IsItemHovered();
  if (has_text) {
    ImGui::SetCursorScreenPos({bb.Max.x - m.right - pt(20), bb.GetCenter().y - pt(10)});
    if (icon_only_button("x", pal.text_muted, "clear").clicked) {
      text.clear();
      r.changed = true;
      // The edit has already been submitted in this frame, so the focus is requested for the next
      // one.
      storage->SetBool(refocus_key, true);
    }
  }
  ImGui::PopID();
  ImGui::PopID();
  // The whole field is one item for the layout that follows.
  ImGui::SetCursorScreenPos(start);
  ImGui::ItemSize(bb.GetSize());
  r.rect = bb;
  return r;
}

Response toggle_switch(bool& value, std::string_view label) {
  Response r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return r;
  const Palette& pal = current_palette();
  const auto [text, id_text] = split_label(label);
  ImFont* f = font(medium_font(12));
  const ImVec2 ts = text_size(f, text);
  // The text is centred, so the extra 24 and 12 points become 12 on each side and 6 above and
  // below.
  const ImVec2 size{ts.x + pt(24), ts.y + pt(12)};
  ImGui::PushID("vexo_toggle");
  const ImGuiID id = window->GetID(id_text.data(), id_text.data() + id_text.size());
  ImGui::PopID();
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(bb, id)) return r;
  r = button_response(bb, id);
  // Flipping before the drawing lets the pill show its new state in the frame of the click.
  if (r.clicked) {
    value = !value;
    r.changed = true;
  }
  ImDrawList* dl = window->DrawList;
  Color label_color = pal.icon;
  if (value) {
    dl->AddRectFilled(bb.Min, bb.Max, widget_color(pal.accent_tint), pt(4));
    dl->AddRect(bb.Min, bb.Max, widget_color(pal.accent), pt(4), 0, pt(1));
    label_color = pal.accent;
  } else if (r.hovered) {
    dl->AddRectFilled(bb.Min, bb.Max, widget_color(pal.hover_fill), pt(4));
    label_color = pal.text;
  }
  draw_text(dl, f, bb.GetCenter() - ts * 0.5f, widget_color(label_color), text);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

namespace {

// Rebuilds the edited string each frame, from the pending text during an edit and otherwise from
// the value. Returns true only in the frame in which the value is replaced.
bool num_input_with_id(ImGuiID id, std::string_view text, double& value) {
  FrameworkContext& ctx = context();
  const int frame = ImGui::GetFrameCount();
  ImGui::PushID(static_cast<int>(id));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::SameLine();
  // A text left by a field that vanished mid-edit is gone by now: the field shows the value.
  const std::string* pending = ctx.pending_texts.find(id, frame);
  const bool had_pending = pending != nullptr;
  // In the language's notation, as every other number on screen; both notations read back.
  std::string shown = had_pending ? *pending : localize_numbers(format_number_trimmed(value));
  ImGui::SetNextItemWidth(pt(76));
  ImGui::InputText("##value", &shown);
  bool changed = false;
  const bool active = ImGui::IsItemActive();
  // ImGui may report the loss of focus in the frame of Enter or in the next one; a pending
  // text of the previous frame with the field no longer active is a commit either way.
  if (ImGui::IsItemDeactivated() || (had_pending && !active)) {
    // Committed: a different finite number replaces the value; anything else (including
    // "inf" and "nan", which the number reader accepts) snaps back.
    if (const auto v = parse_localized_number(shown); v && std::isfinite(*v)) {
      // Retyping the number already held reports no change, while a NaN value gives way to any
      // finite number.
      const bool differs = std::isnan(value) || *v != value;
      if (differs) {
        value = *v;
        changed = true;
      }
    }
    // Dropped whether or not the text was accepted; this is what makes a bad entry snap back. With
    // a value of 5 and "abc" typed, the next frame finds no pending text and formats 5 again.
    ctx.pending_texts.erase(id);
  } else if (active) {
    // Stamped with the current frame, so the next frame can pick the edit up.
    ctx.pending_texts.store(id, std::move(shown), frame);
  } else {
    ctx.pending_texts.erase(id);
  }
  ImGui::PopID();
  return changed;
}

}  // namespace

bool num_input(std::string_view id_source, std::string_view text, double& value) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  ImGui::PushID("num_input");
  const ImGuiID id = window->GetID(id_source.data(), id_source.data() + id_source.size());
  ImGui::PopID();
  return num_input_with_id(id, text, value);
}

// The salt is hashed below the id source, so repeated rows can share one source: salts 0 and 1
// give two ids and with them two separate pending texts.
bool num_input(std::string_view id_source, int salt, std::string_view text, double& value) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  ImGui::PushID("num_input");
  ImGui::PushID(id_source.data(), id_source.data() + id_source.size());
  const ImGuiID id = window->GetID(salt);
  ImGui::PopID();
  ImGui::PopID();
  return num_input_with_id(id, text, value);
}

}  // namespace vexo::fw
