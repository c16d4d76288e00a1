#pragma once
// Menu pieces shared by the plot windows' popups: the searchable channel list, the menu that
// changes a curve's channel, the curve filter button and the calibration and channel filter
// menus. Each is drawn every frame inside its caller's menu or row and returns what the
// user chose in that frame.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/common/channel_popups.h"  // ChannelFilterRequest

namespace vexo {

// The channels whose lower-cased name holds the trimmed, lower-cased text, sorted by name.
std::vector<std::size_t> picker_matches(const Dataset& data, std::string_view text);

std::optional<std::size_t> channel_picker_menu(const Dataset& data,
                                               std::optional<std::size_t> current);
void curve_channel_menu(const Dataset& data, std::string_view label, std::vector<PlotCurve>& curves,
                        std::size_t index);
void curve_filter_button(const Dataset& data, PlotCurve& curve);
std::optional<CalibrationRequest> channel_calibration_menu(const Dataset& data,
                                                           std::size_t channel);
std::optional<ChannelFilterRequest> channel_filter_menu(const Dataset& data, std::size_t channel);

// The rows every curve menu begins with: the colour, the filter button and the
// linearization submenu, whose request replaces `calibration_edit`.
void curve_menu_head_rows(const Dataset& data, PlotCurve& curve,
                          std::optional<CalibrationRequest>& calibration_edit);

// The calibration popup on a copy of the channel's calibration (slope 1, offset 0 and no
// unit when it has none). A request when a row changed or the calibration was reset.
std::optional<CalibrationRequest> calibration_rows(const Dataset& data, std::size_t channel);

}  // namespace vexo
