/*
 * Picks the eight records the channel step needs; the braces are positional, so their order must
 * follow `ChannelChangeTargets`.
 */
#include "session/shell/channel_change_targets.h"

namespace vexo {

ChannelChangeTargets channel_change_targets(AppState& state) {
  return {state.loaded,
          state.compare,
          state.view,
          state.jobs.formula_recompute,
          state.status,
          state.dialogs.virtual_channels,
          state.dialogs.alias_glossary,
          state.analysis.lap_config};
}

}  // namespace vexo
