#include "app/channel_panel/channel_changes.h"

#include <utility>

#include "VexoFramework/context.h"
#include "app/computed_channels/function_reference_window.h"
#include "app/computed_channels/virtual_channels_window.h"
#include "session/channel_panel/calibration_requests.h"
#include "session/channel_panel/channel_changes.h"

namespace vexo {

void channel_changes_step(AppState& state) {
  ChannelChanges changes = take_window_calibration_edits(state.view.windows);
  show_function_reference_window(state.dialogs.virtual_channels);
  if (state.loaded.session && state.dialogs.virtual_channels.open) {
    changes.append(
        show_virtual_channels_window(state.dialogs.virtual_channels, *state.loaded.session));
  }
  changes.append(std::exchange(state.loaded.channel_changes, {}));
  if (changes.empty()) return;
  apply_channel_changes(channel_change_targets(state), std::move(changes));
  // The windows drew the table as it was, and the editor shows an edit's outcome: one more
  // frame shows them the new one.
  fw::context().request_repaint(0.0);
}

}  // namespace vexo
