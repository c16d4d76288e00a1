/*
 * Draws one line of controls that edits a prefilter in place: a combo box for its kind, then a
 * range field when that kind has a parameter. The combo box goes through choose_prefilter, while
 * the field writes straight into the variant's active alternative. Both feed one flag, which tells
 * the caller whether a change was applied.
 */
#include "app/fusion_window/fusion_prefilter_row.h"

#include <imgui.h>

#include <array>
#include <string>

#include "VexoFramework/theme.h"
#include "app/fusion_window/fusion_fields.h"
#include "session/fusion/fusion_wizard_rules.h"

namespace vexo {

namespace {

constexpr std::array kKinds{PrefilterKind::None, PrefilterKind::LowPass,
                            PrefilterKind::MovingAverage};

// The filter's parameter, when it has one, in its own unit and range.
double* filter_parameter(Filter& filter) {
  if (auto* low = std::get_if<FilterLowPass>(&filter)) return &low->cutoff_hz;
  if (auto* average = std::get_if<FilterMovingAverage>(&filter)) return &average->window_ms;
  return nullptr;
}

}  // namespace

bool fusion_prefilter_row(std::string_view label, Filter& filter) {
  bool changed = false;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
  ImGui::SameLine();
  ImGui::PushID(label.data(), label.data() + label.size());
  const PrefilterKind current = prefilter_kind(filter);
  ImGui::SetNextItemWidth(fw::pt(130));
  if (ImGui::BeginCombo("##kind", prefilter_kind_label(current).now())) {
    for (const PrefilterKind kind : kKinds) {
      if (ImGui::Selectable(prefilter_kind_label(kind).now(), kind == current)) {
        changed |= choose_prefilter(filter, kind);
      }
    }
    ImGui::EndCombo();
  }
  // Looked up after the combo box, because a new kind can replace the alternative the pointer aims
  // into. A kind chosen in this frame also shows its own field at once.
  if (double* parameter = filter_parameter(filter)) {
    const PrefilterKind kind = prefilter_kind(filter);
    ImGui::SameLine();
    changed |= fusion_range_field("parameter", *parameter, prefilter_range(kind),
                                  kind == PrefilterKind::LowPass ? " Hz" : " ms");
  }
  ImGui::PopID();
  return changed;
}

}  // namespace vexo
