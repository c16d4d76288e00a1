#pragma once
// The window on the comparison's delta channels: one time window titled "Écart au tour de
// référence" in the active tab, rebuilt rather than duplicated on every request.

#include <cstddef>
#include <string_view>
#include <vector>

#include "session/loading/loaded_session.h"
#include "session/status/status_line.h"
#include "session/view/view_state.h"

namespace vexo {

// The deltas window's title in each language (a language switch rewrites one for the other).
inline constexpr std::string_view kDeltasWindowTitleFr = "Écart au tour de référence";
inline constexpr std::string_view kDeltasWindowTitleEn = "Delta to reference lap";

// The first channel named exactly "delta_t", then the first named exactly "delta_gps"; a
// missing name is left out.
std::vector<std::size_t> find_delta_channel_indices(const Dataset& session);

// One curve per channel with the defaults of a new curve, the k-th in series colour
// (first_colour + k) mod 8, its values computed against the session.
std::vector<PlotCurve> curves_for_channels(const std::vector<std::size_t>& channels,
                                           std::size_t first_colour, const Dataset& session);

// Opens (or refreshes) the deltas window; without delta channels, says so in the status
// line. Does nothing without a session.
void open_deltas_window(const LoadedSession& loaded, ViewState& view, StatusLine& status);

}  // namespace vexo
