// The channel list: a resizable panel at the left edge; what it gathers is carried out by
// the channel panel's actions, its edits of the channel table by the frame's channel step.

#include "app/channel_panel/channel_panel.h"
#include "session/channel_panel/channel_list_state.h"
#include "session/loading/loaded_session.h"
#include "session/shell/dialog_states.h"
#include "session/view/view_state.h"
#include "session/view/window_kinds.h"

namespace vexo {

namespace {

void channel_list_draw(KindState& state, const FrameContext&, std::uint64_t, PaneActions&) {
  const ChannelPanelActions actions = channel_list_body(state.loaded, state.channel_list);
  state.loaded.channel_changes.append(apply_channel_panel_actions(
      state.loaded, state.view, state.dialogs.virtual_channels, state.channel_list, actions));
}

}  // namespace

WindowKind channel_list_kind() {
  return fixed_panel_kind(kPaneChannelList,
                          PanelPlace{.edge = PanelPlace::Edge::Left,
                                     .id = "vexo_list_pane",
                                     .size = 220,
                                     .min_size = 96,
                                     .resizable = true,
                                     .margins = {12, 12, 10, 10},
                                     .stage = PanelStage::Fixed},
                          always_one_pane<kPaneChannelList>, channel_list_draw);
}

}  // namespace vexo
