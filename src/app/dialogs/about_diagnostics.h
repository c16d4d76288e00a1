#pragma once
// The About window's architecture lines: this program's and ffmpeg's, and the paragraph on
// translated binaries when one runs translated.

#include "video_decode/architecture_report.h"

namespace vexo {

void about_diagnostics(const ArchitectureReport& report);

}  // namespace vexo
