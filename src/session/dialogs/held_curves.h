#pragma once
// Curves set aside by a rebind after an alias edit, and put back once their channel exists
// again. Pure functions over the plot windows; the alias window step calls them around the
// rebinding of every tab.

#include <cstddef>
#include <span>
#include <vector>

#include "data/dataset.h"
#include "plot_model/common/plot_window.h"
#include "session/curves/curve_binding.h"
#include "session/dialogs/alias_glossary_state.h"

namespace vexo {

// The mark of the session `ds` for the held curves.
HeldSessionMark held_session_mark(const Dataset& ds);

// Moves out of `windows` (those of tab `tab`) every curve whose recorded name is not empty
// and names no channel of `ds`, into `held`; curves already waiting for an absent channel
// stay. Call after the table changed and before
// `rebind_window_curves`, with the same names: the rebind then drops what was moved out.
void hold_vanishing_curves(const Dataset& ds, std::size_t tab, std::vector<PlotWindow>& windows,
                           std::span<const WindowChannelNames> names, std::vector<HeldCurve>& held);

// Puts the held curves of tab `tab` whose name is a channel of `ds` back into their window,
// at their old place (or at the end of a shorter list), bound to that channel with a fresh
// cache; they leave `held`. Curves of windows not found stay held.
void restore_held_curves(const Dataset& ds, std::size_t tab, std::vector<PlotWindow>& windows,
                         std::vector<HeldCurve>& held);

}  // namespace vexo
