#include "app/circuits/vehicle_rows.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "VexoFramework/context.h"
#include "i18n/i18n.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {

namespace {

// A label in a box of its own width, so the values of every row line up, and of the field's
// height, so that the label, centred in it, reads on the line of the field's own text.
void label_box(std::string_view text, float width) {
  const ImVec2 box{width, ImGui::GetFrameHeight()};
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const ImRect bb(window->DC.CursorPos, window->DC.CursorPos + box);
  ImGui::ItemSize(box);
  if (!ImGui::ItemAdd(bb, 0)) return;
  ImGui::RenderTextClipped(bb.Min, bb.Max, text.data(), text.data() + text.size(), nullptr,
                           {0.0f, 0.5f});
}

}  // namespace

int decimals_for_drag_speed(double speed) {
  if (!std::isfinite(speed) || speed <= 0.0) return 3;
  // The small tolerance keeps 0.01, which is slightly above a hundredth in binary, at 2.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(speed) - 1e-9)), 0, 12);
}

void vehicle_name_row(std::string& name) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("Nom", "Name"));
  ImGui::SameLine();
  ImGui::InputText("##vehicle_name", &name);
}

void vehicle_number_row(const VehicleNumberRow& row, double& value) {
  // By the field, not the translated label: a language switch keeps a typing under way.
  ImGui::PushID(&value);
  label_box(row.label, fw::pt(190));
  ImGui::SameLine();
  const DragOptions drag{.speed = row.speed,
                         .min = row.min,
                         .max = row.max,
                         .suffix = row.unit,
                         .decimals = decimals_for_drag_speed(row.speed),
                         .width = 120.0f};
  drag_value("value", value, drag);
  if (!row.hint.empty()) hover_text(row.hint);
  ImGui::PopID();
}

}  // namespace vexo
