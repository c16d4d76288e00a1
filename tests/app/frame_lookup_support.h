#pragma once
// Where things were drawn in the last headless frame: a text, found by its glyphs (each glyph
// of a baked font has its own cell in the font atlas, so a run of glyph quads whose cells
// spell the text is that text, in whichever font and size it was drawn), and the close
// button of a window's title bar.

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>
#include <vector>

#include "VexoFramework/testing/headless.h"

namespace vexo::testing {

// The rectangles of every drawing of the text (spaces do not count; a longer text holding it
// counts too), top to bottom and left to right.
std::vector<ImRect> text_rects(const fw::testing::HeadlessUi& ui, std::string_view utf8);
// The centre of the first drawing; fails the test when there is none.
ImVec2 text_centre(const fw::testing::HeadlessUi& ui, std::string_view utf8);

// The centre of the close button of a window drawn in the last frame, by the window's name.
ImVec2 close_button_centre(const fw::testing::HeadlessUi& ui, const char* window_name);

}  // namespace vexo::testing
