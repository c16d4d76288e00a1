/*
 * Scales colours and picks a readable label colour: text_color_on compares two contrast ratios,
 * each built from luminances that ignore alpha.
 */
#include "VexoFramework/color.h"

#include <algorithm>
#include <cmath>

namespace vexo::fw {

Color scaled(Color c, float factor) {
  // Alpha is scaled with the rest, so a premultiplied colour fades evenly: 51 at 0.5 gives
  // floor(26.0) = 26.
  const auto mul = [factor](std::uint8_t v) {
    const float x = std::floor(static_cast<float>(v) * factor + 0.5f);
    return static_cast<std::uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
  };
  return {mul(c.r), mul(c.g), mul(c.b), mul(c.a)};
}

double relative_luminance(Color c) {
  const auto linear = [](std::uint8_t v) {
    const double x = static_cast<double>(v) / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast_ratio(Color a, Color b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color text_color_on(Color ground) {
  constexpr Color black = opaque(0, 0, 0), white = opaque(255, 255, 255);
  // A tie goes to black.
  return contrast_ratio(ground, white) > contrast_ratio(ground, black) ? white : black;
}

}  // namespace vexo::fw
