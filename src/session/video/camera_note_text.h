#pragma once
#include <string>

#include "session/status/camera_note.h"

namespace vexo {

// "« name » : N canaux importés — alignment · video." then what moved its clocks since, in
// the current language.
std::string camera_note_text(const CameraNote& note);

}  // namespace vexo
