#pragma once
// Headings, weak labels and dividers.

#include <string_view>

namespace vexo::fw {

void section_title(std::string_view text);
void menu_section_label(std::string_view text);
void caps_label(std::string_view text);
void weak_label(std::string_view text);
// A 1 × 18 upright bar between items of a horizontal bar.
void thin_separator();
// A full-width hairline with 6 points of space above and below.
void spaced_separator();

}  // namespace vexo::fw
