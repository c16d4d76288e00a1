#pragma once
// The small editors of how a channel is shown: the curve and channel filter popups, the
// calibration popup and one candidate line of a channel alias. They are drawn every frame
// inside a menu their caller opened, keep nothing between frames and change nothing in the
// session: each hands back at most one request, which its caller applies.

#include <cstddef>
#include <optional>
#include <string>

#include "data/alias_config.h"
#include "data/dataset.h"
#include "data/filter.h"
#include "plot_model/common/plot_window.h"

namespace vexo {

struct ChannelFilterRequest {
  std::size_t channel = 0;
  Filter filter;
  bool operator==(const ChannelFilterRequest&) const = default;
};

// "Filtre du signal", then "Aucun", low-pass with its cut-off and moving average with its
// window. `result` is set to the filter picked or edited this frame.
void curve_filter_popup(const Filter& current, std::optional<Filter>& result);

// The same rows under "Appliqué partout où le canal est affiché"; a choice sets the request.
void channel_filter_popup(const Filter& current, std::optional<ChannelFilterRequest>& request,
                          std::size_t channel);

// Slope, offset and unit lent by the caller and edited in place; a change sets the request to
// the calibration as it now stands. With a calibration, "Remettre en brut" asks for its
// removal and closes the menu.
void channel_calibration_popup(double& slope, double& offset, std::string& unit,
                               std::optional<CalibrationRequest>& request, std::size_t channel,
                               bool has_calibration);

// One equivalent channel of an alias, edited in place: "×" sets `remove_request` to
// `position`; picking a channel, or changing the slope or offset, sets `changed`.
void alias_candidate_row(AliasCandidate& candidate, std::size_t position,
                         std::optional<std::size_t>& remove_request, bool& changed,
                         const Dataset& data);

}  // namespace vexo
