#include "plot_view/common/channel_popups.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "i18n/i18n.h"
#include "plot_view/common/channel_picker.h"
#include "plot_view/common/drag_value.h"
#include "plot_view/common/weak_text.h"

namespace vexo {
namespace {

constexpr double kDefaultCutoffHz = 5.0;
constexpr double kDefaultWindowMs = 100.0;

// The value a row starts from: a stored value that is not a number (an old layout, a hand-made
// file) would otherwise go straight back into the request of a click.
double edit_start(double stored, double fallback) {
  return std::isfinite(stored) ? stored : fallback;
}

// A filter's row: its selectable button, then the drag value on its edit value. A click, or
// any change of the value, even while another filter is selected, picks this filter.
template <class Kind>
void filter_row(const char* label, bool selected, const char* id, double value,
                const DragOptions& drag, std::optional<Filter>& out) {
  if (ImGui::Selectable(label, selected, ImGuiSelectableFlags_DontClosePopups, {fw::pt(120), 0}))
    out = Kind{value};
  ImGui::SameLine();
  if (drag_value(id, value, drag)) out = Kind{value};
}

// The rows both filter popups share; the filter picked or edited this frame.
std::optional<Filter> filter_choice_rows(const Filter& current) {
  std::optional<Filter> out;
  if (ImGui::Selectable(translate("Aucun", "None"), std::holds_alternative<FilterNone>(current),
                        ImGuiSelectableFlags_DontClosePopups, {fw::pt(120), 0}))
    out = FilterNone{};
  const auto* low = std::get_if<FilterLowPass>(&current);
  filter_row<FilterLowPass>(
      translate("Passe-bas", "Low-pass"), low != nullptr, "lowpass_hz",
      low ? edit_start(low->cutoff_hz, kDefaultCutoffHz) : kDefaultCutoffHz,
      {.speed = 0.1, .min = 0.01, .max = 1000.0, .suffix = " Hz", .decimals = 2}, out);
  const auto* avg = std::get_if<FilterMovingAverage>(&current);
  filter_row<FilterMovingAverage>(
      translate("Moyenne mobile", "Moving average"), avg != nullptr, "average_ms",
      avg ? edit_start(avg->window_ms, kDefaultWindowMs) : kDefaultWindowMs,
      {.speed = 1.0, .min = 1.0, .max = 60000.0, .suffix = " ms", .decimals = 0}, out);
  return out;
}

void text_line(std::string_view text) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

}  // namespace

void curve_filter_popup(const Filter& current, std::optional<Filter>& result) {
  ImGui::TextUnformatted(translate("Filtre du signal", "Signal filter"));
  if (auto f = filter_choice_rows(current)) result = std::move(*f);
}

void channel_filter_popup(const Filter& current, std::optional<ChannelFilterRequest>& request,
                          std::size_t channel) {
  small_weak_text(translate("Appliqué partout où le canal est affiché",
                            "Applied everywhere the channel is shown"));
  if (auto f = filter_choice_rows(current)) request = ChannelFilterRequest{channel, std::move(*f)};
}

void channel_calibration_popup(double& slope, double& offset, std::string& unit,
                               std::optional<CalibrationRequest>& request, std::size_t channel,
                               bool has_calibration) {
  small_weak_text(translate("affiché = pente × brut + offset", "shown = slope × raw + offset"));
  bool changed = drag_value_row(translate("pente", "slope"), "cal_slope", slope,
                                {.speed = 0.001, .decimals = 4});
  changed |= drag_value_row("offset", "cal_offset", offset, {.speed = 0.01, .decimals = 3});
  text_line(translate("unité", "unit"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(fw::pt(90));
  changed |= ImGui::InputTextWithHint("##cal_unit", "m/s², bar…", &unit);
  // A lent value that is not a number never becomes a calibration: the shown values would
  // all be missing.
  if (changed && std::isfinite(slope) && std::isfinite(offset))
    request = CalibrationRequest{channel, ChannelCal{slope, offset, unit}};
  if (has_calibration && ImGui::Button(translate("Remettre en brut", "Reset to raw"))) {
    request = CalibrationRequest{channel, std::nullopt};
    ImGui::CloseCurrentPopup();
  }
}

void alias_candidate_row(AliasCandidate& candidate, std::size_t position,
                         std::optional<std::size_t>& remove_request, bool& changed,
                         const Dataset& data) {
  ImGui::PushID(static_cast<int>(position));
  if (fw::icon_button(std::nullopt, "×").clicked) remove_request = position;
  ImGui::SameLine();
  const std::optional<std::size_t> current = find_channel_exact(data, candidate.channel);
  // The framework's button shows the whole text, so a name holding "##" is not cut.
  const std::string shown = candidate.channel.empty()
                                ? std::string(translate("(choisir un canal…)", "(pick a channel…)"))
                                : candidate.channel;
  if (fw::icon_button(std::nullopt, shown).clicked) ImGui::OpenPopup("alias_channel_pick");
  if (ImGui::BeginPopup("alias_channel_pick")) {
    if (const auto picked = channel_picker_menu(data, current)) {
      candidate.channel = data.channels[*picked].name;
      changed = true;
    }
    ImGui::EndPopup();
  }
  if (!candidate.channel.empty() && !current) {
    ImGui::SameLine();
    small_weak_text(translate("(absent)", "(missing)"));
  }
  ImGui::SameLine();
  changed |= drag_value_row(translate("pente", "slope"), "alias_scale", candidate.scale,
                            {.speed = 0.001, .decimals = 4});
  ImGui::SameLine();
  changed |=
      drag_value_row("offset", "alias_offset", candidate.offset, {.speed = 0.01, .decimals = 3});
  ImGui::PopID();
}

}  // namespace vexo
