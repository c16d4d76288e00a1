#include "app/channel_panel/channel_changes.h"

#include <utility>

#include "VexoFramework/context.h"
#include "app/computed_channels/function_reference_window.h"
#include "app/computed_channels/virtual_channels_window.h"
#include "session/channel_panel/calibration_requests.h"
#include "session/channel_panel/channel_changes.h"
#include "session/loading/loaded_session.h"
#include "session/shell/channel_change_targets.h"
#include "session/view/view_state.h"

namespace vexo {

void channel_changes_step(const ChannelChangeTargets& targets) {
  ChannelChanges changes = take_window_calibration_edits(targets.view.windows);
  show_function_reference_window(targets.editor);
  if (targets.loaded.session && targets.editor.open) {
    changes.append(show_virtual_channels_window(targets.editor, *targets.loaded.session));
  }
  changes.append(std::exchange(targets.loaded.channel_changes, {}));
  if (changes.empty()) return;
  apply_channel_changes(targets, std::move(changes));
  // The windows drew the table as it was, and the editor shows an edit's outcome: one more
  // frame shows them the new one.
  fw::context().request_repaint(0.0);
}

}  // namespace vexo
