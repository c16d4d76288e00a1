/*
 * Feeds plain grey I420 pictures to an encoder and judges it by the NAL units it returns or by its
 * error text. One test follows a single encoder over six pictures, so that prediction from earlier
 * ones shows; the other gives one picture to a new encoder for each size.
 */
#include "recorder/h264_encoder.h"

#include <gtest/gtest.h>

#include <set>

#include "recorder/nal_units.h"

namespace vexo {
namespace {

I420Picture grey(std::size_t w, std::size_t h) {
  I420Picture p;
  p.resize(w, h);
  // The fill covers luma and both chroma planes; 128 in chroma means no colour, hence neutral
  // grey.
  std::fill(p.data.begin(), p.data.end(), std::uint8_t{128});
  return p;
}

TEST(H264Encoder, TheFirstPictureGivesParameterSetsAndAnIdrSlice) {
  auto encoder = H264Encoder::create();
  ASSERT_TRUE(encoder) << encoder.error();
  I420Picture picture = grey(640, 480);
  auto stream = encoder->encode(picture);
  ASSERT_TRUE(stream) << stream.error();
  std::multiset<int> types;
  // A multiset keeps repeats, so a second SPS or PPS would raise the count to 2 and fail.
  for (const auto unit : split_nal_units(*stream)) types.insert(nal_unit_type(unit));
  EXPECT_EQ(types.count(kNalSps), 1u);
  EXPECT_EQ(types.count(kNalPps), 1u);
  EXPECT_GE(types.count(kNalIdr), 1u);

  // Later pictures are predicted: no new IDR, since no periodic one was asked for.
  for (int i = 0; i < 5; ++i) {
    auto next = encoder->encode(picture);
    ASSERT_TRUE(next) << next.error();
    for (const auto unit : split_nal_units(*next)) EXPECT_NE(nal_unit_type(unit), kNalIdr);
  }
}

TEST(H264Encoder, RefusesPicturesBeyondItsLargestSize) {
  struct Case {
    std::size_t w, h;
    bool refused;
  };
  // The limit holds for either orientation; the largest sizes themselves are encoded.
  const Case cases[] = {{4000, 2000, true},
                        {2000, 4000, true},
                        {3840, 2162, true},
                        {3840, 2160, false},
                        {2160, 3840, false}};
  for (const auto& c : cases) {
    // A new encoder per case, so neither a refusal nor an earlier size bears on the next.
    auto encoder = H264Encoder::create();
    ASSERT_TRUE(encoder) << encoder.error();
    I420Picture picture = grey(c.w, c.h);
    auto stream = encoder->encode(picture);
    if (!c.refused) {
      EXPECT_TRUE(stream) << c.w << "x" << c.h << ": " << stream.error();
      continue;
    }
    ASSERT_FALSE(stream) << c.w << "x" << c.h;
    EXPECT_EQ(stream.error(), "Encoder max resolution 3840x2160 horizontal or 2160x3840 vertical");
  }
}

}  // namespace
}  // namespace vexo
