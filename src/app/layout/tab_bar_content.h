#pragma once
// The content of the main window's tab bar panel: the row of tabs between two narrow spaces.

#include "session/view/tabs.h"
#include "session/view/view_state.h"

namespace vexo {

// 2 points of space, a row as wide as the panel and one control high holding the tabs, and
// 2 points of space; what the tabs asked for, carried out by the caller after the panel.
TabRequests tab_bar_content(ViewState& view);

}  // namespace vexo
