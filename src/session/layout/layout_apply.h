#pragma once
// Makes the running program match a layout record: aliases and glossary always, and with a
// session its channel settings, computed channels, tabs, windows, maps and the other
// windows' settings, then the laps. Never fails: calibrations, filters and colour channels
// naming channels the session lacks are skipped one by one, while curves on such channels
// stay in their windows under the name, empty, for a file that has the channel.

#include <cstdint>
#include <optional>

#include "session/shell/app_state.h"
#include "settings/layout_config.h"

namespace vexo {

struct ApplyLayoutOptions {
  // Session install: the layout's calibrations, filters and formulas are laid over the
  // session file's own instead of replacing them all.
  bool keep_session_channel_settings = false;
};

void apply_layout(AppState& state, const LayoutConfig& layout, ApplyLayoutOptions options = {});

// `counter` numbers the windows and maps in the order they are made.
std::optional<PlotWindow> plot_window_from_config(const Dataset& session, std::uint64_t& counter,
                                                  const WindowConfig& config);
// Nothing only for a record without a channel name.
std::optional<PlotCurve> curve_from_config(const Dataset& session, const CurveConfig& config);

}  // namespace vexo
