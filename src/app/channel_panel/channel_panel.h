#pragma once
// The channel list of the side panel "vexo_list_pane": search field and A→Z switch, the
// pinned group and the name-prefix groups, and per channel its pin star, rate and unit,
// kind icon and name. The name starts a drag, opens a time window on a double click and
// opens the context menu on a secondary click. What the user does is gathered while the rows
// are drawn and applied after them, in the same frame.
//
// Drag and drop: the payload type is the plot windows' `kChannelPayloadType` ("vexo_channel");
// its data is the channel's index in the session's channel table as one `std::size_t`. The
// plot window under the pointer at release adds that channel as a curve.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plot_view/common/plot_host.h"
#include "session/channel_panel/channel_list_state.h"
#include "session/channels/channel_edits.h"
#include "session/computed_channels/virtual_channel_editor.h"
#include "session/loading/loaded_session.h"
#include "session/view/view_state.h"

namespace vexo {

inline constexpr const char* kChannelDragPayload = kChannelPayloadType;

// The channel index of a channel drag payload; none for another payload or a wrong size.
std::optional<std::size_t> channel_of_drag_payload(const ImGuiPayload* payload);

// What one frame of the list gathered.
struct ChannelPanelActions {
  std::vector<std::string> pin_toggles;
  std::vector<std::string> collapse_toggles;
  std::vector<ChannelEdit> edits;
  std::optional<std::size_t> double_clicked;
  std::optional<std::size_t> formula_to_edit;
};

// Draws the body (called every frame inside the panel) and returns what it gathered; the
// search field and the A→Z switch edit the list's state in place.
ChannelPanelActions channel_list_body(const LoadedSession& loaded, ChannelListState& channel_list);

// The last step of the body, on its own for the command palette and tests: the double click,
// the formula to edit, then the pin and collapse toggles, in that order. The calibration and
// filter edits come back as requests for the frame's channel step; they touch none of the
// records above, so applying them after changes nothing.
ChannelChanges apply_channel_panel_actions(const LoadedSession& loaded, ViewState& view,
                                           VirtualChannelEditor& formula_editor,
                                           ChannelListState& channel_list,
                                           ChannelPanelActions actions);

}  // namespace vexo
