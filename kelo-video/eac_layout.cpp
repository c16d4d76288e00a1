/*
 * Derives from a projection's border and span where three square faces sit in each picture, and
 * joins that geometry to one constant table of face orientations. A layout comes back only once
 * every check has passed.
 */
#include "kelo-video/eac_layout.h"

namespace kelo::video {

const std::array<EacFace, 6>& eac_faces() {
  static const std::array<EacFace, 6> faces{{
      {0, 0, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 0},
      {0, 1, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, 1},
      {0, 2, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, 2},
      {1, 0, {0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, 3},
      {1, 1, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, 4},
      {1, 2, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, 5},
  }};
  return faces;
}

std::optional<EacLayout> eac_layout_for(std::uint32_t width, std::uint32_t height,
                                        std::uint32_t border, std::uint32_t span) {
  // The values come from the file: in 64 bits nothing wraps, so a huge border cannot fold
  // back into a plausible face side.
  const std::uint64_t two_borders = 2 * std::uint64_t{border};
  // Tested before the subtraction, which is unsigned and would wrap to a huge side.
  if (two_borders > span) return std::nullopt;
  const std::uint64_t side = span - two_borders;
  if (side == 0 || side > height) return std::nullopt;
  const std::uint64_t strip = 3 * side;
  // An odd remainder cannot split into equal borders. Width 4096, border 32, span 1408: side 1344,
  // strip 4032, start 32.
  if (strip > width || (width - strip) % 2 != 0) return std::nullopt;

  EacLayout layout;
  layout.faces = eac_faces();
  layout.frame_width = width;
  layout.frame_height = height;
  layout.side = static_cast<std::uint32_t>(side);
  layout.step = layout.side;
  layout.start = static_cast<std::uint32_t>((width - strip) / 2);
  return layout;
}

}  // namespace kelo::video
