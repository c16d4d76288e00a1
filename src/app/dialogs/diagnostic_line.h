#pragma once
// One line of a diagnostics view: a dimmed label, then its value in the monospace font, in
// the palette's error colour when the value is a warning.

#include <string_view>

#include "VexoFramework/fonts.h"

namespace vexo {

void diagnostic_line(const char* label_fr, const char* label_en, std::string_view value,
                     fw::FontId monospace, bool warning);

}  // namespace vexo
