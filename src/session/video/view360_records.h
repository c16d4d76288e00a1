#pragma once
// The attached video's views as a kind, without their drawing: one pane per view.

#include "session/view/window_kind.h"

namespace vexo {

WindowKind view360_records();

}  // namespace vexo
