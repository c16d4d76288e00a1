#pragma once
// RGB pictures to I420 (BT.601 limited range) for the encoder: a full-size Y plane, then U
// and V at half width and half height, each value computed in 32-bit floating point, held
// to 0 … 255 and truncated toward zero.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vexo {

struct I420Picture {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> data;  // Y, then U, then V

  std::span<std::uint8_t> y() { return {data.data(), width * height}; }
  std::span<std::uint8_t> u() { return {data.data() + width * height, chroma_size()}; }
  std::span<std::uint8_t> v() {
    return {data.data() + width * height + chroma_size(), chroma_size()};
  }
  std::size_t chroma_size() const { return (width / 2) * (height / 2); }
  // Sizes the planes for a picture, keeping the buffer when the size is the same.
  void resize(std::size_t w, std::size_t h);
};

// `rgb` holds `width` × `height` pixels of 3 bytes, rows top to bottom without padding;
// `width` and `height` are even. The planes hold width × height and (width/2) × (height/2)
// bytes.
void rgb_to_i420(std::span<const std::uint8_t> rgb, std::size_t width, std::size_t height,
                 std::span<std::uint8_t> y, std::span<std::uint8_t> u, std::span<std::uint8_t> v);

}  // namespace vexo
