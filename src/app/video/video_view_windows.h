#pragma once
// The views of the attached video as windows of their own over the central area, in the
// floating arrangement (in the tiled one they are panes). After the central area.

#include <imgui.h>
#include <imgui_internal.h>

#include "session/shell/app_state.h"

namespace vexo {

void show_video_view_windows(AttachedMedia& media, LoadedSession& loaded,
                             WindowArrangement arrangement, const ImRect& central);

}  // namespace vexo
