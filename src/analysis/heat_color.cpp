/*
 * Maps a value to a premultiplied colour by finding the two ramp stops around it, interpolating
 * each channel linearly and scaling by the fixed alpha.
 */
#include "analysis/heat_color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vexo {
namespace {

struct Stop {
  float at;
  std::array<float, 3> rgb;
};

constexpr std::array<Stop, 4> kStops = {{
    {0.0f, {24.0f, 42.0f, 74.0f}},
    {0.4f, {47.0f, 182.0f, 214.0f}},
    {0.7f, {245.0f, 166.0f, 35.0f}},
    {1.0f, {224.0f, 58.0f, 58.0f}},
}};
constexpr int kAlpha = 190;

std::uint8_t premultiplied(int c) {
  return static_cast<std::uint8_t>(std::lround(static_cast<double>(c) * kAlpha / 255.0));
}

}  // namespace

PremulRgba heat_color(float x) {
  std::array<int, 3> rgb{};
  // Tested first because clamp lets NaN through and casting NaN to int is undefined.
  if (std::isnan(x)) {
    for (std::size_t i = 0; i < 3; ++i) rgb[i] = static_cast<int>(kStops[0].rgb[i]);
  } else {
    x = std::clamp(x, 0.0f, 1.0f);
    std::size_t seg = 0;
    while (seg + 2 < kStops.size() && x > kStops[seg + 1].at) ++seg;
    // seg is at most 2, so seg + 1 exists. For x = 0.2, f = 0.5 and red is 35.5, cut to 35.
    const Stop& lo = kStops[seg];
    const Stop& hi = kStops[seg + 1];
    const float f = (x - lo.at) / std::max(hi.at - lo.at, 1e-6f);
    for (std::size_t i = 0; i < 3; ++i) {
      const float v = lo.rgb[i] + f * (hi.rgb[i] - lo.rgb[i]);
      rgb[i] = static_cast<int>(std::clamp(v, 0.0f, 255.0f));  // truncated
    }
  }
  return {premultiplied(rgb[0]), premultiplied(rgb[1]), premultiplied(rgb[2]), kAlpha};
}

}  // namespace vexo
