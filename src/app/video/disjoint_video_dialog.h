#pragma once
// The "Recordings do not overlap" window: the two recordings' names and UTC spans and the
// gap between them, the time-zone correction to apply to the video, and the two other
// choices. The frame shows it while `media.disjoint` holds a recording and applies the
// answer after it.

#include "session/video/disjoint_outcome.h"

namespace vexo {

// The body; edits the offset and the remember option in place.
void disjoint_video_dialog(DisjointVideoState& pending, DisjointRequests& requests);
// The offset to apply in hours, and "Corriger et fusionner", enabled while it is not 0.
void offset_fix_row(double& offset_h, DisjointRequests& requests);
// The remembered VBOX offset this log was moved by, and "Oublier ce décalage".
void remembered_offset_row(double remembered_h, DisjointRequests& requests);
// "Charger la vidéo et ses données" and "Garder les données ouvertes".
void disjoint_choice_buttons(DisjointRequests& requests);

// The window over the recording that waits; its buttons this frame, for
// `apply_disjoint_outcome` with `open`, cleared by the title bar's control.
[[nodiscard]] DisjointRequests show_disjoint_video_window(DisjointVideoState& pending, bool& open);

}  // namespace vexo
