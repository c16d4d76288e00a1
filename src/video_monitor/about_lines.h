#pragma once
// What the About window says about the architectures of this program and of ffmpeg: two
// labelled lines, the values flagged that point at a problem, and whether the paragraph on
// translated binaries is due. Texts in the current language.

#include <string>
#include <vector>

#include "video_decode/architecture_report.h"

namespace vexo {

struct AboutLine {
  const char* label_fr;
  const char* label_en;
  std::string value;
  bool flagged = false;
};

struct AboutDiagnostics {
  std::vector<AboutLine> lines;  // "Application", then "ffmpeg"
  bool translation_warning = false;
};

AboutDiagnostics about_diagnostics_for(const ArchitectureReport& report);

// The paragraph shown when `translation_warning` is set.
const char* translated_binary_warning();

}  // namespace vexo
