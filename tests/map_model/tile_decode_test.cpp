/*
 * Checks that PNG and JPEG bytes decode to four bytes per pixel in RGBA order, and that damaged or
 * unknown bytes give an empty optional. Each fixture is read through one helper and its bytes go
 * straight to decode_tile_image. Presence is asserted before an image is read, so a failed decode
 * ends the test instead of dereferencing nothing.
 */
#include "map_model/tile_decode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/atomic_file.h"

namespace vexo {
namespace {

std::vector<std::uint8_t> tile_decode_sample(const char* name) {
  auto bytes = read_file_bytes(std::filesystem::path(VEXO_FIXTURES_DIR) / "map_tiles" / name);
  // A failed read has to be reported here: the empty vector returned in its place decodes to no
  // image, which is just what the rejection test expects.
  EXPECT_TRUE(bytes.ok()) << name;
  return bytes.ok() ? std::move(bytes).value() : std::vector<std::uint8_t>{};
}

TEST(TileDecode, PngAndJpegBecomeStraightAlphaRgba) {
  const auto rgba = decode_tile_image(tile_decode_sample("rgba_3x2.png"));
  ASSERT_TRUE(rgba.has_value());
  EXPECT_EQ(rgba->width, 3);
  EXPECT_EQ(rgba->height, 2);
  // Colours under partial or no coverage are kept as they were, not multiplied by alpha.
  const std::vector<std::uint8_t> expected = {255, 0,  0,   255, 0,  255, 0,   128,
                                              0,   0,  255, 0,   10, 20,  30,  40,
                                              50,  60, 70,  80,  90, 100, 110, 120};
  // Multiplied by alpha, the half-covered green 255 would read 128 and the uncovered blue 255
  // would read 0.
  EXPECT_EQ(rgba->rgba, expected);

  const auto gray = decode_tile_image(tile_decode_sample("gray_2x2.png"));
  ASSERT_TRUE(gray.has_value());
  // Each grey level fills three channels and alpha becomes 255: level 64 gives 64, 64, 64, 255.
  EXPECT_EQ(gray->rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 64, 64, 64,
                                                   255, 128, 128, 128, 255}));

  const auto jpeg = decode_tile_image(tile_decode_sample("gray_8x8.jpg"));
  ASSERT_TRUE(jpeg.has_value());
  EXPECT_EQ(jpeg->width, 8);
  EXPECT_EQ(jpeg->height, 8);
  ASSERT_EQ(jpeg->rgba.size(), 8u * 8u * 4u);
  for (std::size_t i = 0; i < jpeg->rgba.size(); i += 4) {
    // JPEG is lossy, so grey 200 may come back as 199 to 201.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(jpeg->rgba[i + c], 200, 1) << i;
    EXPECT_EQ(jpeg->rgba[i + 3], 255);
  }

  // Every decoded image is told apart, even the same bytes twice.
  const auto again = decode_tile_image(tile_decode_sample("rgba_3x2.png"));
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(rgba->serial, 0u);
  EXPECT_NE(again->serial, rgba->serial);
  EXPECT_NE(jpeg->serial, rgba->serial);
}

TEST(TileDecode, AnythingElseIsNoImage) {
  for (const char* name : {"truncated.png", "huge.png", "garbage.bin"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(decode_tile_image(tile_decode_sample(name)).has_value());
  }
  const std::vector<std::uint8_t> jpeg = tile_decode_sample("gray_8x8.jpg");
  // Cut in its headers, or in its pixels (which libjpeg would only warn of, painting grey).
  for (const std::size_t cut : {jpeg.size() / 2, jpeg.size() - 3}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(decode_tile_image(std::span(jpeg).first(cut)).has_value());
  }
  EXPECT_FALSE(decode_tile_image({}).has_value());
  // A whole signature with no header after it names a format but holds no picture.
  const std::uint8_t magic_only[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_FALSE(decode_tile_image(magic_only).has_value());
  const std::uint8_t jpeg_magic_only[] = {0xFF, 0xD8, 0xFF};
  EXPECT_FALSE(decode_tile_image(jpeg_magic_only).has_value());
}

}  // namespace
}  // namespace vexo
