#pragma once
// Keeping the plot curves bound to the shown data set when its channel table changes: by
// name around a change that moves channels, or by a fresh cache after one that rewrites them.

#include <span>
#include <string>
#include <vector>

#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

// Per window, the channel names of its curves and of its X curves (an index outside the
// table gives an empty name; a curve waiting for an absent channel gives that name).
struct WindowChannelNames {
  std::vector<std::string> curves;
  std::vector<std::string> x_curves;
};
std::vector<WindowChannelNames> collect_window_channel_names(std::span<const PlotWindow> windows,
                                                             const Dataset& ds);
// Reattaches curves by name after the table changed; curves whose channel is gone are
// dropped (those already waiting for an absent channel wait on, or take it when it came),
// the others keep their order and get a fresh cache.
void rebind_window_curves(const Dataset& ds, std::vector<PlotWindow>& windows,
                          std::span<const WindowChannelNames> names);

// Rebinds the live windows and every tab's windows around a change of the channel table of
// the shown data set, which `change` makes.
template <typename Change>
void with_curves_rebound(const LoadedSession& loaded, ViewState& view, Change&& change);

// Rebuilds every curve's displayed values against the shown data set.
void refresh_all_curve_caches(ViewState& view, const LoadedSession& loaded);

// The names of the table's channels, in its order.
std::vector<std::string> collect_channel_names(const Dataset& ds);

// --- template body ---
template <typename Change>
void with_curves_rebound(const LoadedSession& loaded, ViewState& view, Change&& change) {
  const Dataset* before = shown_dataset(loaded);
  if (!before) {
    change();
    return;
  }
  const auto live = collect_window_channel_names(view.windows, *before);
  std::vector<std::vector<WindowChannelNames>> parked;
  for (const PanelTab& tab : view.tabs)
    parked.push_back(collect_window_channel_names(tab.windows, *before));
  change();
  const Dataset* after = shown_dataset(loaded);
  if (!after) return;
  rebind_window_curves(*after, view.windows, live);
  for (std::size_t i = 0; i < view.tabs.size() && i < parked.size(); ++i) {
    rebind_window_curves(*after, view.tabs[i].windows, parked[i]);
  }
}

}  // namespace vexo
