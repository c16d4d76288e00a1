#pragma once
// A picture ready for a texture.

#include <cstdint>
#include <vector>

namespace vexo {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // 4 bytes per pixel, rows top to bottom, no padding
};

}  // namespace vexo
