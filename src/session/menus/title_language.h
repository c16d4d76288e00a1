#pragma once
// The titles the program wrote itself (a kind's name before " — #<n>", "Panneau <n>", the
// deltas window's) are rewritten in the language chosen; a title the user gave or a channel's
// name stays as it is.

#include "i18n/i18n.h"
#include "session/view/view_state.h"

namespace vexo {

// Every window and tab title of the live and the parked tabs, from `from` to `to`.
void retitle_for_language(ViewState& view, Lang from, Lang to);

}  // namespace vexo
