#pragma once
// The tab bar drawn with the framework, and the keys that recall a tab.

#include <cstddef>
#include <optional>

#include "session/view/tabs.h"

namespace vexo {

// Alt+1 … Alt+9 (the first pressed, in that order) as a switch request; none otherwise or
// while a widget holds the keyboard focus.
std::optional<std::size_t> tab_key_request();

// The tab bar's contents; reports the user's requests.
TabRequests tab_bar_ui(ViewState& view);

}  // namespace vexo
