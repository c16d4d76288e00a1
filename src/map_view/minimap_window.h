#pragma once
// The circuit miniature: the whole run's GPS trace and the car at the cursor in a small
// floating window, optionally on a transparent background. The host frames it; these are the
// steps around its frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "map_model/minimap_model.h"
#include "plot_model/common/floating_frame.h"

namespace vexo {

// No title bar and nothing kept by the toolkit: it places and sizes itself each frame, and
// stays above the other windows as the toolkit orders them.
inline constexpr FloatingFrame kMinimapWindowFrame{.title_bar = false,
                                                   .scrollbar = false,
                                                   .saved_settings = false,
                                                   .kept_inside = false,
                                                   .places_itself = true,
                                                   .under_dialogs = false};

std::string minimap_window_name(const MinimapState& state);

// Before the window begins, over the central area `area`: its default or restored size, its
// place by the corner rule (left alone while the primary button is held, so that it can be
// dragged), and the style of its mode, pushed into `pushed`. The toolkit flags of the frame:
// a hidden frame neither moves nor resizes.
ImGuiWindowFlags place_minimap_window(MinimapState& state, const ImRect& area, PushedStyle& pushed);

// The header (while the frame shows) and the track with its cars; what was clicked.
MinimapClicks minimap_window_contents(const MinimapState& state,
                                      const std::vector<CarMarker>& markers);

// Once the window ended: its rectangle noted when it was `shown`, the clicks applied, and the
// delay in seconds after which the revealed frame's timer needs a frame, if it does.
std::optional<double> finish_minimap_frame(MinimapState& state, const ImRect& area,
                                           const std::optional<ImRect>& shown,
                                           const MinimapClicks& clicks,
                                           MinimapClock::time_point now);

}  // namespace vexo
