#pragma once
// The host of every kind's windows of their own and of its panels: the toolkit window with
// its default size, its close button and its place kept over the central area, or the panel
// at its edge, around the body the kind draws, in the arrangement the kind may take now.

#include <imgui.h>
#include <imgui_internal.h>

#include "VexoFramework/panels.h"
#include "plot_model/common/frame_context.h"
#include "session/commands/command_request.h"
#include "session/view/window_kind.h"

namespace vexo {

// The panes a body asked to close, through their kinds, then the video view it asked for.
void apply_pane_closes(KindState& state, const PaneActions& actions);

// Every kind's windows of their own, in the order of the kinds, for the kinds whose windows
// float in the view's arrangement (those of a kind that also tiles float over a session only,
// as its tiles do). After the central area.
void show_kind_windows(KindState state, const FrameContext& frame, const ImRect& central);

// The open panes of the kinds shown as panels, inside the panels already stacked, in the
// order of the kinds: those stacked beside the central area, given the frame's context. The
// command a panel's menus asked for, which the frame runs at once on the whole state.
[[nodiscard]] std::optional<CommandRequest> show_kind_panels(fw::PanelStack& panels,
                                                             KindState state,
                                                             const FrameContext& frame);
// Those of an earlier stage of the frame, before its context is built.
[[nodiscard]] std::optional<CommandRequest> show_kind_panels(fw::PanelStack& panels,
                                                             KindState state, PanelStage stage);

}  // namespace vexo
