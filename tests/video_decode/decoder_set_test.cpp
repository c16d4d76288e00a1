/*
 * Checks that track_decoder_error gives a pipeline's first_error text, and no value when that
 * pointer is null or its text is empty.
 */
#include "video_decode/decoder_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vexo {
namespace {

TEST(TrackDecoderError, APipelineGivesACopyOfItsFirstErrorAndKeepsIt) {
  struct Case {
    bool has_text;
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {false, "", std::nullopt},
      {true, "", std::nullopt},
      // A pipeline's text is passed on as it is, untrimmed.
      {true, "qtdemux0: no video pad ", "qtdemux0: no video pad "},
  };
  for (const auto& c : cases) {
    GstVideoPipeline pipeline;
    if (c.has_text) {
      pipeline.first_error = std::make_shared<kelo::video::SharedText>();
      pipeline.first_error->text = c.text;
    }
    TrackDecoder decoder(std::move(pipeline));
    EXPECT_EQ(track_decoder_error(decoder), c.expected) << c.text;
    // The second read must equal the first, so reading an error may neither move the text out nor
    // clear it.
    EXPECT_EQ(track_decoder_error(decoder), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace vexo
