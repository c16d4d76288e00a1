/*
 * Draws the controls for choosing a channel, filtering a curve or channel, and setting a channel's
 * linearization. Each control opens as a submenu or a button's popup, depending on the window it
 * is drawn in, and its rows exist only while it is open. Curve edits are written straight into the
 * curve, whose cache is then refreshed; channel-wide edits leave the dataset untouched and go back
 * to the caller as a request. Edited values are reread from the data every frame, so a change
 * lasts only once it has been applied. The search text alone is kept here between frames, in the
 * framework context.
 */
#include "plot_window/channel_picker.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "data/channel_search.h"
#include "plot_window/curve_display.h"
#include "plot_window/drag_value.h"
#include "plot_window/menu_helpers.h"
#include "windows/i18n.h"

namespace vexo {
namespace {

// A menu piece is a submenu inside a menu and a button opening a popup elsewhere.
bool inside_menu() {
  // Any popup counts, a context menu as well as a submenu. Callers read this before opening a
  // piece: inside the opened popup it would be true even for a piece begun from a button.
  return (ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_Popup) != 0;
}

// The label doubles as the popup's id. True only while the piece is open, and only then may
// end_piece follow.
bool begin_piece(const std::string& label) {
  if (inside_menu()) return ImGui::BeginMenu(label.c_str());
  if (ImGui::Button(label.c_str())) ImGui::OpenPopup(label.c_str());
  return ImGui::BeginPopup(label.c_str());
}

// Takes the answer saved before begin_piece, so that the End call matches the Begin call that was
// made.
void end_piece(bool in_menu) {
  if (in_menu) {
    ImGui::EndMenu();
  } else {
    ImGui::EndPopup();
  }
}

// Null for an index past the last channel; callers then show the uncalibrated or unfiltered state.
const Channel* channel_at(const Dataset& data, std::size_t i) {
  return i < data.channels.size() ? &data.channels[i] : nullptr;
}

}  // namespace

// Names are gathered in channel order, so a position in that list is also a channel index, which
// is how channel_picker_menu reads the matches.
std::vector<std::size_t> picker_matches(const Dataset& data, std::string_view text) {
  std::vector<std::string> names;
  names.reserve(data.channels.size());
  for (const Channel& ch : data.channels) names.push_back(ch.name);
  return search_channels(names, text, true);
}

std::optional<std::size_t> channel_picker_menu(const Dataset& data,
                                               std::optional<std::size_t> current) {
  fw::FrameworkContext& ctx = fw::context();
  // The id depends on the enclosing ImGui scope, so pickers in different scopes keep separate
  // search texts.
  const ImGuiID key = ImGui::GetID("chan_picker_search");
  std::string& search = ctx.kept_texts[key];
  ImGui::SetNextItemWidth(fw::pt(180));
  ImGui::InputTextWithHint("##chan_picker_search", translate("Rechercher…", "Search…"), &search);
  const std::vector<std::size_t> matches = picker_matches(data, search);
  std::optional<std::size_t> picked;
  // At least one row is counted, leaving room for the "No channel" line. The list grows with its
  // matches until it reaches 320 pt, then scrolls.
  const float rows = static_cast<float>(std::max<std::size_t>(matches.size(), 1));
  const float height = std::min(fw::pt(320), rows * ImGui::GetTextLineHeightWithSpacing() +
                                                 2.0f * ImGui::GetStyle().WindowPadding.y);
  if (ImGui::BeginChild("channel_picker_list", {fw::pt(220), height}, false,
                        ImGuiWindowFlags_AlwaysUseWindowPadding)) {
    if (matches.empty()) ImGui::TextUnformatted(translate("Aucun canal", "No channel"));
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(matches.size()));
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
        const std::size_t i = matches[static_cast<std::size_t>(row)];
        // The channel index, not the row, makes the id: channels of equal name stay distinct, and
        // a row keeps its id while the search narrows.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(data.channels[i].name.c_str(), current == i)) picked = i;
        ImGui::PopID();
      }
    }
  }
  // EndChild is due whatever BeginChild returned.
  ImGui::EndChild();
  // The rows sit in a child window, which lacks the popup flag, so Selectable does not close the
  // popup by itself.
  if (picked) ImGui::CloseCurrentPopup();
  return picked;
}

void curve_channel_menu(const Dataset& data, std::string_view label, std::vector<PlotCurve>& curves,
                        std::size_t index) {
  // An index past the curves marks no row as current, and a pick is then dropped below.
  const std::optional<std::size_t> current =
      index < curves.size() ? std::optional(curves[index].channel) : std::nullopt;
  const bool in_menu = inside_menu();
  if (!begin_piece(std::string(label))) return;
  const auto picked = channel_picker_menu(data, current);
  end_piece(in_menu);
  if (picked && index < curves.size()) {
    curves[index].channel = *picked;
    refresh_curve_cache(curves[index], data);
  }
}

// Returns a filter only in a frame where a row is clicked or a number changed. Changing a number
// also selects its filter: with None current, dragging the cutoff from 5 to 6 returns a 6 Hz
// low-pass.
std::optional<Filter> filter_rows(const Filter& current) {
  std::optional<Filter> out;
  if (ImGui::Selectable(translate("Aucun", "None"), std::holds_alternative<FilterNone>(current),
                        ImGuiSelectableFlags_DontClosePopups, {fw::pt(120), 0}))
    out = FilterNone{};
  const auto* low = std::get_if<FilterLowPass>(&current);
  double cutoff = low ? low->cutoff_hz : 5.0;
  if (ImGui::Selectable(translate("Passe-bas", "Low-pass"), low != nullptr,
                        ImGuiSelectableFlags_DontClosePopups, {fw::pt(120), 0}))
    out = FilterLowPass{cutoff};
  ImGui::SameLine();
  if (drag_value("lowpass_hz", cutoff,
                 {.speed = 0.1, .min = 0.01, .max = 1000.0, .suffix = " Hz", .decimals = 2}))
    out = FilterLowPass{cutoff};
  const auto* avg = std::get_if<FilterMovingAverage>(&current);
  double window_ms = avg ? avg->window_ms : 100.0;
  if (ImGui::Selectable(translate("Moyenne mobile", "Moving average"), avg != nullptr,
                        ImGuiSelectableFlags_DontClosePopups, {fw::pt(120), 0}))
    out = FilterMovingAverage{window_ms};
  ImGui::SameLine();
  if (drag_value("average_ms", window_ms,
                 {.speed = 1.0, .min = 1.0, .max = 60000.0, .suffix = " ms", .decimals = 0}))
    out = FilterMovingAverage{window_ms};
  return out;
}

// The pushed id keeps the button and its popup in one scope, since OpenPopup and BeginPopup must
// resolve the name to the same id.
void curve_filter_button(const Dataset& data, PlotCurve& curve) {
  const bool in_menu = inside_menu();
  ImGui::PushID("curve_filter");
  bool open = false;
  if (in_menu) {
    icon_before("filter");
    open = ImGui::BeginMenu(translate("Filtre du signal", "Signal filter"));
  } else {
    if (fw::icon_only_button("filter", fw::current_palette().icon, "curve_filter").clicked)
      ImGui::OpenPopup("curve_filter_popup");
    open = ImGui::BeginPopup("curve_filter_popup");
  }
  if (open) {
    menu_caption(translate("Filtre du signal", "Signal filter"));
    if (auto f = filter_rows(curve.filter)) {
      curve.filter = *f;
      // Runs after the new filter is stored, as it works from the curve itself.
      refresh_curve_cache(curve, data);
    }
    end_piece(in_menu);
  }
  ImGui::PopID();
}

std::optional<CalibrationRequest> calibration_rows(const Dataset& data, std::size_t channel) {
  const Channel* ch = channel_at(data, channel);
  const bool calibrated = ch && ch->cal;
  // Without a calibration the rows start from the identity, slope 1 and offset 0. With slope 2 and
  // offset 0.5, a raw 3 is shown as 6.5.
  double slope = calibrated ? ch->cal->scale : 1.0;
  double offset = calibrated ? ch->cal->offset : 0.0;
  std::string unit = calibrated ? ch->cal->unit : std::string();
  menu_caption(translate("affiché = pente × brut + offset", "shown = slope × raw + offset"));
  bool changed = drag_value_row(translate("pente", "slope"), "cal_slope", slope,
                                {.speed = 0.001, .decimals = 4});
  // The non-short-circuit |= keeps this row and the unit field drawn even when an earlier one has
  // changed.
  changed |= drag_value_row("offset", "cal_offset", offset, {.speed = 0.01, .decimals = 3});
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate("unité", "unit"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(fw::pt(90));
  changed |= ImGui::InputTextWithHint("##cal_unit", "m/s², bar…", &unit);
  std::optional<CalibrationRequest> request;
  if (changed) request = CalibrationRequest{channel, ChannelCal{slope, offset, unit}};
  if (calibrated && ImGui::Button(translate("Remettre en brut", "Reset to raw"))) {
    // An empty calibration asks for raw values, and replaces any edit made in the same frame.
    request = CalibrationRequest{channel, std::nullopt};
    ImGui::CloseCurrentPopup();
  }
  return request;
}

std::optional<CalibrationRequest> channel_calibration_menu(const Dataset& data,
                                                           std::size_t channel) {
  const Channel* ch = channel_at(data, channel);
  const std::string label = ch && ch->cal ? translate("Linéarisation ✔", "Linearization ✔")
                                          : translate("Linéarisation…", "Linearization…");
  const bool in_menu = inside_menu();
  ImGui::PushID("channel_calibration");
  std::optional<CalibrationRequest> request;
  if (begin_piece(label)) {
    request = calibration_rows(data, channel);
    end_piece(in_menu);
  }
  ImGui::PopID();
  return request;
}

std::optional<ChannelFilterRequest> channel_filter_menu(const Dataset& data, std::size_t channel) {
  const Channel* ch = channel_at(data, channel);
  const bool filtered = ch && !std::holds_alternative<FilterNone>(ch->filter);
  const std::string label = filtered ? translate("Filtre du canal ✔", "Channel filter ✔")
                                     : translate("Filtre du canal…", "Channel filter…");
  const bool in_menu = inside_menu();
  ImGui::PushID("channel_filter");
  std::optional<ChannelFilterRequest> request;
  if (begin_piece(label)) {
    menu_caption(translate("Appliqué partout où le canal est affiché",
                           "Applied everywhere the channel is shown"));
    // A missing channel is shown as unfiltered.
    if (auto f = filter_rows(ch ? ch->filter : Filter{FilterNone{}}))
      request = ChannelFilterRequest{channel, *f};
    end_piece(in_menu);
  }
  ImGui::PopID();
  return request;
}

}  // namespace vexo
