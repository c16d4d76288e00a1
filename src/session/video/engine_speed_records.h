#pragma once
// The engine-speed estimator as a kind, without its drawing: one window while it is open.

#include "session/view/window_kind.h"

namespace vexo {

WindowKind engine_speed_records();

}  // namespace vexo
