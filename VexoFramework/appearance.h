#pragma once
// The appearance the user chose: theme, text size, button style and zoom. Plain data that the
// preferences file stores and the session keeps; installing it into the interface is the
// theme's job (VexoFramework/theme.h).

#include <cstdint>

namespace vexo::fw {

enum class Theme : std::uint8_t {
  System = 0,
  Paper = 1,
  Night = 2,
  Oscilloscope = 3,
  Lab = 4,
  Draft = 5
};
enum class ButtonStyle : std::uint8_t { Filled = 0, Hairline = 1 };

struct Settings {
  Theme theme = Theme::Paper;
  float font_size = 13.0f;
  ButtonStyle buttons = ButtonStyle::Filled;
  float scale = 1.0f;
};

}  // namespace vexo::fw
