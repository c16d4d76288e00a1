#pragma once
// The running program as one layout record: tabs with their windows and maps, channel
// settings, computed channels, aliases, pins, glossary and the other windows' settings.
// Reads the state only; never fails. Without a session the result is the default layout.

#include <cstddef>

#include "session/shell/app_state.h"
#include "settings/layout_config.h"

namespace vexo {

LayoutConfig capture_layout(const AppState& state);
// One tab by its index; the active tab is taken from the live windows and map.
TabConfig tab_to_config(const AppState& state, std::size_t index);
WindowConfig window_config_from_window(const Dataset& session, const PlotWindow& window);

// The same into the records of an earlier capture, reusing their storage: the automatic save
// captures every frame. The result equals a fresh capture.
void capture_layout_into(LayoutConfig& out, const AppState& state);
void tab_config_into(TabConfig& out, const AppState& state, std::size_t index);
void window_config_into(WindowConfig& out, const Dataset& session, const PlotWindow& window);
// A tab's map settings, or the defaults of a tab without a map.
void map_config_into(TabConfig& out, const std::optional<GpsMapState>& map);

}  // namespace vexo
