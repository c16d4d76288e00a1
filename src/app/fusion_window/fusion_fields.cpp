/*
 * Builds the wizard's widgets from a committed drag field, a check box and wrapped text. The rows
 * choose a range and pass it to the range field, which repairs the value before drawing it; the
 * free field has no bounds. Edits are written straight into the caller's value.
 */
#include "app/fusion_window/fusion_fields.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VexoFramework/color.h"
#include "VexoFramework/palette.h"
#include "VexoFramework/widgets/tooltip.h"
#include "plot_view/common/drag_value.h"

namespace vexo {

namespace {

void label_after_field(std::string_view label) {
  ImGui::SameLine();
  // Lowers the text to the baseline of the framed field beside it.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
}

}  // namespace

int fusion_field_decimals(double speed) {
  // Written as a negated test so that NaN also falls back to three decimals.
  if (!(speed > 0.0)) return 3;
  // A speed of 0.01 gives 2 decimals, 0.05 gives 2 (1.30 rounded up) and 10 gives 0 after the
  // clamp. The 1e-9 stops a logarithm that lands just above a whole number from adding a decimal.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(speed) - 1e-9)), 0, 6);
}

bool fusion_range_field(std::string_view id, double& value, const FieldRange& range,
                        std::string_view suffix) {
  const bool brought = bring_into_range(value, range);
  const DragOptions options{.speed = range.speed,
                            .min = range.min,
                            .max = range.max,
                            .suffix = suffix,
                            .decimals = fusion_field_decimals(range.speed)};
  // The field comes first in the test, so it is drawn even when the value was just brought into
  // range.
  return committed_drag_value(id, value, options) || brought;
}

bool fusion_free_field(std::string_view id, double& value, double speed, std::string_view prefix) {
  const DragOptions options{
      .speed = speed, .prefix = prefix, .decimals = fusion_field_decimals(speed)};
  return committed_drag_value(id, value, options);
}

bool fusion_number_row(const FusionText& label, double& value) {
  const std::string_view text = label.now();
  // The label doubles as the field's id, so rows in one ID scope need different labels. One range
  // serves these rows whatever their unit.
  const bool changed = fusion_range_field(text, value, kFusionNumberRange);
  label_after_field(text);
  return changed;
}

bool straight_relax_row(const FusionText& label, double& value) {
  const std::string_view text = label.now();
  const bool changed = fusion_range_field(text, value, kStraightRelaxRange, " s");
  label_after_field(text);
  return changed;
}

bool fusion_checkbox(const FusionText& label, bool& value, const FusionText& hover) {
  const bool toggled = ImGui::Checkbox(label.now(), &value);
  // The tooltip belongs to the last item drawn, so it must directly follow the check box.
  fw::item_tooltip(hover.now());
  return toggled;
}

void fusion_weak_text(const FusionText& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, fw::to_im_vec4(fw::current_palette().text_muted));
  ImGui::TextWrapped("%s", text.now());
  ImGui::PopStyleColor();
}

}  // namespace vexo
