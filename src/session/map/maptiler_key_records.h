#pragma once
// The MapTiler key window as a kind, without its drawing: one window while it is open.

#include "session/view/window_kind.h"

namespace vexo {

WindowKind maptiler_key_records();

}  // namespace vexo
