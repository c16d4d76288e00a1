#pragma once
// Curves name their channel by its position in the shown data set's table. When channels are
// removed and added again the positions move, so every curve is pointed back at the channel
// of the same name; a curve whose channel is gone is removed rather than left on whichever
// channel took its place.

#include <functional>
#include <string>
#include <vector>

#include "plot_model/common/plot_window.h"

namespace vexo {

struct ViewState;

// The new position of every old channel position, by name (the k-th channel of a name goes
// to the k-th of that name); none for a channel that is gone.
std::vector<std::optional<std::size_t>> channel_positions_by_name(
    const std::vector<std::string>& old_names, const std::vector<std::string>& new_names);

// Removes the curves for which `drop` holds, keeping the order of the others and the window's
// selected and single curve on the same curves.
void erase_curves_if(PlotWindow& window, const std::function<bool(const PlotCurve&)>& drop);

// Remaps one window's curves and X curves; curves on a vanished channel, or on a vanished X
// curve, are removed.
void remap_window_curves(PlotWindow& window, const std::vector<std::optional<std::size_t>>& moved);

// Every plot window of every tab; true when some curve moved or went. A curve waiting for an
// absent channel takes the first new channel of its name.
bool remap_all_curves(ViewState& view, const std::vector<std::string>& old_names,
                      const std::vector<std::string>& new_names);

}  // namespace vexo
