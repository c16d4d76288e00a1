#pragma once
// The groups of the state a window kind's hooks are lent, taken from the whole state in one
// place.

#include "session/view/window_kind.h"

namespace vexo {

struct AppState;

KindState kind_state(AppState& state);
KindReads kind_reads(const AppState& state);
// What a hook lent the groups may read of them.
KindReads kind_reads(const KindState& state);

}  // namespace vexo
