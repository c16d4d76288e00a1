#pragma once
// The four-colour ramp for a value between 0 and 1: density grids, the 3D scatter and the
// sound spectrum. A plain colour, converted by the views for their drawing layer.

#include <cstdint>

namespace vexo {

// Premultiplied alpha: each colour byte already carries the alpha.
struct PremulRgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const PremulRgba&) const = default;
};

// Dark blue at 0, cyan at 0.4, orange at 0.7, red at 1, all at alpha 190; x is clamped to
// [0, 1] and a value that is not a number takes the colour of 0.
PremulRgba heat_color(float x);

}  // namespace vexo
