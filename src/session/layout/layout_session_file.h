#pragma once
// Which session file a layout was saved with. The automatic layout is one file for every
// session, but its video and the ranges its windows were last shown at belong to that file
// alone.

#include <optional>
#include <string>

#include "data/dataset.h"
#include "settings/layout_config.h"

namespace vexo {

// The session's file as the layout records it; none for a session with no source text,
// which no later session could be told apart from.
std::optional<std::string> session_file_of(const Dataset& session);

// The layout was saved with the file `session` was read from: the same text, or two texts
// naming one file on disk (a relative and an absolute path to it). A layout that names no
// file (an older one) belongs to none.
bool layout_belongs_to(const LayoutConfig& layout, const Dataset& session);

}  // namespace vexo
