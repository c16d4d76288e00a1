#include "app/commands/compare_mode.h"

#include "session/channel_panel/channel_changes.h"

namespace vexo {

void set_compare_mode(LoadedSession& loaded, Comparison& compare, bool on) {
  compare.compare_mode = on;
  // The joined laps are shown only outside the comparison.
  loaded.channel_changes.add(LapViewChanged{});
}

}  // namespace vexo
