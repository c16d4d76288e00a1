#pragma once
// The status line's error and notice.

#include <optional>
#include <string>

#include "session/status/camera_note.h"

namespace vexo {

struct StatusNote {
  std::string text;
  bool warning = false;
  // The remembered VBOX offset that moved the log this note tells of: the bar offers to
  // forget it beside the note, and a note that replaces this one drops the offer.
  std::optional<double> remembered_vbo_offset_h;
  // An imported camera recording's note: what it says, from which `text` is written again in
  // the language shown.
  std::optional<CameraNote> camera;
};

struct StatusLine {
  std::optional<std::string> error_text;
  std::optional<StatusNote> status_note;
};

}  // namespace vexo
