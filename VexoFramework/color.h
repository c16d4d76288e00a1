#pragma once
// Colours as the palettes give them: four bytes with premultiplied alpha. ImGui works in
// straight alpha, so every colour handed to it goes through `to_im_u32` / `to_im_vec4`.

#include <cstdint>

// ImGui's colour types, declared only: the colours themselves need nothing of the GUI, and
// only the interface calls the conversions (defined in color_im.cpp).
struct ImVec4;
typedef unsigned int ImU32;

namespace vexo::fw {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// Each byte times the factor, rounded half up (factors below 1 keep bytes in range).
Color scaled(Color c, float factor);

// The one conversion from premultiplied to ImGui's straight alpha.
ImU32 to_im_u32(Color c);
ImVec4 to_im_vec4(Color c);

// Relative luminance of an opaque colour: its sRGB bytes made linear and weighted 0.2126,
// 0.7152, 0.0722; 0 for black, 1 for white.
double relative_luminance(Color c);
// How well two opaque colours read on each other: (lighter + 0.05) / (darker + 0.05), 1 to 21.
double contrast_ratio(Color a, Color b);
// Black or white, whichever stands out more on an opaque ground. The better of the two never
// falls below a ratio of 4.58, so a label in it reads on any ground a palette gives.
Color text_color_on(Color ground);

// An opaque colour from straight bytes (user-chosen curve colours, fixed card fills).
constexpr Color opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {r, g, b, 255};
}

}  // namespace vexo::fw
