#pragma once
// The comparison panel: which files and laps are ticked, what the deltas are measured
// against, the extra files of the comparison and the window on the delta channels.

#include "VexoFramework/platform/file_dialogs.h"
#include "app/comparison/comparison_actions.h"

namespace vexo {

// Draws the panel's content in the current panel area (the delta reference's mode is chosen
// in place) and hands back what the user asked, for `apply_comparison_actions` once the
// panel is drawn. A file to add is asked for through `dialogs` before it returns.
[[nodiscard]] ComparisonActions show_comparison_window(const LoadedSession& loaded,
                                                       Comparison& compare,
                                                       fw::FileDialogs* dialogs);

}  // namespace vexo
