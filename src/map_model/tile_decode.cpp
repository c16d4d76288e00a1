/*
 * Recognises PNG or JPEG by the leading bytes and decodes to 8-bit RGBA, returning nothing on
 * failure. Both ways check the header's size before making a pixel buffer and take a serial only
 * once the pixels are complete. JPEG needs two steps: a function that libjpeg's errors can jump
 * out of fills plain RGB, and its caller widens that to RGBA.
 */
#include "map_model/tile_decode.h"

#include <jpeglib.h>
#include <png.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>  // jpeglib.h wants FILE declared first
#include <cstring>

namespace vexo {

namespace {

// Serials start at 1. Relaxed order is enough, since only the number's uniqueness across threads
// matters, not the order of other memory.
std::uint64_t next_serial() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

bool plausible_size(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kTileMaxSide && height <= kTileMaxSide;
}

std::optional<TileImage> decode_png(std::span<const std::uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
    return std::nullopt;
  // The header read left libpng state open, so a refusal must free it; a failed begin has already
  // released its own.
  if (!plausible_size(image.width, image.height)) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;  // 8-bit sRGB, alpha not premultiplied
  TileImage out{.width = static_cast<int>(image.width), .height = static_cast<int>(image.height)};
  // The size macro depends on the format, which must therefore be set first. The row stride of 0
  // below means tightly packed rows.
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  out.serial = next_serial();
  return out;
}

// libjpeg reports errors by a long jump: the function holding the jump point keeps no C++
// object of its own, and writes only through `out`, which lives in its caller.
struct JpegErrors {
  // Must stay the first member: jpeg_fail casts the pointer to it back to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
// A warning means corrupt or missing data, which libjpeg would paint grey: no tile is better.
void jpeg_warning_fails(j_common_ptr info, int level) {
  // Negative levels are warnings; the others are trace messages, which are dropped.
  if (level < 0) jpeg_fail(info);
}

struct JpegPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

bool decode_jpeg_rgb(const std::uint8_t* data, unsigned long size, JpegPixels* out) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_fail;
  errors.manager.emit_message = jpeg_warning_fails;
  // The jump point must be set before the first libjpeg call that can fail. Errors land here with
  // a non-zero value, and the zeroed info lets the destroy call run even if creation did not
  // finish.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  if (!plausible_size(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Reading the header picks a default colour space, so this goes after it and before the start,
  // which fixes the output size used below.
  info.out_color_space = JCS_RGB;  // grey images too; CMYK ones fail and are refused
  jpeg_start_decompress(&info);
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  const std::size_t stride = std::size_t(info.output_width) * 3;
  out->rgb.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out->rgb.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<TileImage> decode_jpeg(std::span<const std::uint8_t> bytes) {
  JpegPixels pixels;
  if (!decode_jpeg_rgb(bytes.data(), static_cast<unsigned long>(bytes.size()), &pixels))
    return std::nullopt;
  TileImage out{.width = pixels.width, .height = pixels.height};
  out.rgba.resize(std::size_t(pixels.width) * pixels.height * 4);
  // Pixel 5 moves from byte 15 to byte 20; JPEG has no alpha, so each pixel is made opaque.
  for (std::size_t i = 0, n = std::size_t(pixels.width) * pixels.height; i < n; ++i) {
    std::memcpy(&out.rgba[i * 4], &pixels.rgb[i * 3], 3);
    out.rgba[i * 4 + 3] = 255;
  }
  out.serial = next_serial();
  return out;
}

}  // namespace

std::optional<TileImage> decode_tile_image(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The start-of-image marker, then the 0xFF that opens the next marker.
  static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  if (starts_with(bytes, kPng)) return decode_png(bytes);
  if (starts_with(bytes, kJpeg)) return decode_jpeg(bytes);
  return std::nullopt;
}

}  // namespace vexo
