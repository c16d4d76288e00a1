/*
 * Builds the menu pieces that change a curve's channel and filter or ask for a channel's
 * calibration and filter. Each piece adapts to where it is drawn: a submenu within a popup, a
 * button with its own popup elsewhere. Curve edits are written to the curve at once and followed
 * by a refresh of its cache, while channel edits are returned as requests, because the dataset is
 * read-only here. The caller has to carry out those requests.
 */
#include "plot_view/common/channel_picker.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "VexoFramework/context.h"
#include "VexoFramework/icons.h"
#include "VexoFramework/palette.h"
#include "data/channel_search.h"
#include "i18n/i18n.h"
#include "plot_model/common/curve_display.h"
#include "plot_view/common/channel_popups.h"
#include "plot_view/common/curve_rows.h"
#include "plot_view/common/menu_helpers.h"

namespace vexo {
namespace {

// A menu piece is a submenu inside a menu and a button opening a popup elsewhere.
bool inside_menu() {
  // Menus are popup windows in ImGui, so this flag covers both. The answer depends on the window
  // current at the time of the call.
  return (ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_Popup) != 0;
}

// The label serves as button text and popup ID, so OpenPopup and BeginPopup must see the same
// string in the same ID scope. When this returns true, the caller owes one end_piece.
bool begin_piece(const std::string& label) {
  if (inside_menu()) return begin_submenu(label.c_str());
  if (ImGui::Button(label.c_str())) ImGui::OpenPopup(label.c_str());
  return ImGui::BeginPopup(label.c_str());
}

// Needs the inside_menu answer taken before begin_piece. Once a popup has begun it is itself the
// current window, so asking again here would choose EndMenu for a piece opened by a button.
void end_piece(bool in_menu) {
  if (in_menu) {
    ImGui::EndMenu();
  } else {
    ImGui::EndPopup();
  }
}

const Channel* channel_at(const Dataset& data, std::size_t i) {
  return i < data.channels.size() ? &data.channels[i] : nullptr;
}

}  // namespace

// The results are used as indexes into data.channels, so the names are gathered in channel order
// without skipping one.
std::vector<std::size_t> picker_matches(const Dataset& data, std::string_view text) {
  std::vector<std::string> names;
  names.reserve(data.channels.size());
  for (const Channel& ch : data.channels) names.push_back(ch.name);
  return search_channels(names, text, true);
}

std::optional<std::size_t> channel_picker_menu(const Dataset& data,
                                               std::optional<std::size_t> current) {
  fw::FrameworkContext& ctx = fw::context();
  const ImGuiID key = ImGui::GetID("chan_picker_search");
  // The search text lives in the framework context and so survives between frames. Its key depends
  // on the ID stack, so pickers under different ID scopes keep separate texts.
  std::string& search = ctx.kept_texts[key];
  ImGui::SetNextItemWidth(fw::pt(180));
  ImGui::InputTextWithHint("##chan_picker_search", translate("Rechercher…", "Search…"), &search);
  const std::vector<std::size_t> matches = picker_matches(data, search);
  std::optional<std::size_t> picked;
  // An empty result still counts as one row, which makes room for the "No channel" line.
  const float rows = static_cast<float>(std::max<std::size_t>(matches.size(), 1));
  const float height = std::min(fw::pt(320), rows * ImGui::GetTextLineHeightWithSpacing() +
                                                 2.0f * ImGui::GetStyle().WindowPadding.y);
  if (ImGui::BeginChild("channel_picker_list", {fw::pt(220), height}, false,
                        ImGuiWindowFlags_AlwaysUseWindowPadding)) {
    if (matches.empty()) ImGui::TextUnformatted(translate("Aucun canal", "No channel"));
    // Submits just the rows in view, so a long channel list stays cheap to draw.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(matches.size()));
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
        const std::size_t i = matches[static_cast<std::size_t>(row)];
        // Channels may share a name; the channel index keeps their row IDs apart.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(data.channels[i].name.c_str(), current == i)) picked = i;
        ImGui::PopID();
      }
    }
  }
  // ImGui requires EndChild even when BeginChild returned false.
  ImGui::EndChild();
  // Closing takes effect on the popup stack, but the popup's Begin is still open, so the caller
  // must end its piece as usual.
  if (picked) ImGui::CloseCurrentPopup();
  return picked;
}

// An index beyond the list still shows the picker, with no row marked as current, and the pick is
// then dropped.
void curve_channel_menu(const Dataset& data, std::string_view label, std::vector<PlotCurve>& curves,
                        std::size_t index) {
  const std::optional<std::size_t> current =
      index < curves.size() ? std::optional(curves[index].channel) : std::nullopt;
  const bool in_menu = inside_menu();
  if (!begin_piece(std::string(label))) return;
  const auto picked = channel_picker_menu(data, current);
  end_piece(in_menu);
  if (picked && index < curves.size()) {
    curves[index].channel = *picked;
    // The cache was built for the previous channel, so the refresh has to follow the assignment.
    refresh_curve_cache(curves[index], data);
  }
}

void curve_filter_button(const Dataset& data, PlotCurve& curve) {
  const bool in_menu = inside_menu();
  // Opening and beginning the popup share this ID scope. PopID sits outside the open branch
  // because the scope is pushed whether or not the popup shows.
  ImGui::PushID("curve_filter");
  bool open = false;
  if (in_menu) {
    icon_before("filter");
    open = begin_submenu(translate("Filtre du signal", "Signal filter"));
  } else {
    if (fw::icon_only_button("filter", fw::current_palette().icon, "curve_filter").clicked)
      ImGui::OpenPopup("curve_filter_popup");
    open = ImGui::BeginPopup("curve_filter_popup");
  }
  if (open) {
    std::optional<Filter> picked;
    curve_filter_popup(curve.filter, picked);
    // The filter is replaced only when the popup hands one back; otherwise the curve and its cache
    // stay untouched.
    if (picked) {
      curve.filter = std::move(*picked);
      refresh_curve_cache(curve, data);
    }
    end_piece(in_menu);
  }
  ImGui::PopID();
}

// The fields start from the channel's calibration, or from scale 1, offset 0 and no unit when it
// has none or the index is out of range. They are local copies, so an edit leaves this function
// only through the request.
std::optional<CalibrationRequest> calibration_rows(const Dataset& data, std::size_t channel) {
  const Channel* ch = channel_at(data, channel);
  const bool calibrated = ch && ch->cal;
  double slope = calibrated ? ch->cal->scale : 1.0;
  double offset = calibrated ? ch->cal->offset : 0.0;
  std::string unit = calibrated ? ch->cal->unit : std::string();
  std::optional<CalibrationRequest> request;
  channel_calibration_popup(slope, offset, unit, request, channel, calibrated);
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
  // With the piece closed, the request stays empty.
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
    // A channel index outside the dataset is shown as unfiltered.
    channel_filter_popup(ch ? ch->filter : Filter{FilterNone{}}, request, channel);
    end_piece(in_menu);
  }
  ImGui::PopID();
  return request;
}

// The colour and filter rows act on the curve itself. The calibration belongs to the channel, so
// its edit goes out through calibration_edit, which keeps its earlier content when nothing was
// requested.
void curve_menu_head_rows(const Dataset& data, PlotCurve& curve,
                          std::optional<CalibrationRequest>& calibration_edit) {
  curve_color_row(curve);
  curve_filter_button(data, curve);
  if (auto request = channel_calibration_menu(data, curve.channel))
    calibration_edit = std::move(request);
}

}  // namespace vexo
