#pragma once
// The circuit miniature as a kind, without its drawing: one window while it is open. Its
// place and mode travel with the layout's own miniature entry.

#include "session/view/window_kind.h"

namespace vexo {

WindowKind minimap_records();

}  // namespace vexo
