#pragma once
// The tabs of a layout record made live: each saved panel with its plot windows, GPS map and panes,
// numbered by one counter in the order they are made.

#include <cstdint>
#include <vector>

#include "session/view/view_state.h"
#include "settings/layout_config.h"

namespace vexo {

// Per saved tab, the description that is built: a blank name becomes "Panneau N" / "Panel N"
// (N its 1-based position) and the position channels are kept only when chosen by hand.
std::vector<TabConfig> tab_from_config(const std::vector<TabConfig>& tabs);

// The tabs of `layout` (its single-panel members when it has no tab), at least one.
// Each kind builds its records of a tab, in the order of the kinds.
std::vector<PanelTab> build_layout_tabs(const WindowKinds& kinds, const Dataset& session,
                                        const LayoutConfig& layout, std::uint64_t& counter);

// The map of one tab description, identified by the counter's next value.
GpsMapState map_from_tab_config(const Dataset& session, const TabConfig& tab,
                                std::uint64_t& counter);

}  // namespace vexo
