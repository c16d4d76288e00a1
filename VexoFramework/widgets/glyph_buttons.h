#pragma once
// The close cross and the maximise square that floating windows and panes put in their own
// title rows. Drawn with lines, not icons; the caller adds its hover text and acts on a click.

#include <string_view>

#include "VexoFramework/color.h"
#include "VexoFramework/response.h"

namespace vexo::fw {

struct GlyphButtonFrame {
  Response response;
  ImRect glyph;  // the middle 40 % of the square
  float stroke_width = 1.0f;
  Color stroke;
};

// A square as high as a one-line widget (16 to 22 points), filled with the theme's weak fill
// of its state while the pointer is over it. `id` keeps several buttons of a row apart.
GlyphButtonFrame glyph_button_frame(std::string_view id);

Response close_cross_button(std::string_view id = "vexo_close_cross");
Response maximize_square_button(std::string_view id = "vexo_maximize_square");

}  // namespace vexo::fw
