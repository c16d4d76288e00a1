#include "video_gst/gst_pipeline.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "base/thread_retirement.h"
#include "i18n/i18n.h"
#include "testing/scoped_lang.h"
#include "video_gst/clip_frames.h"

namespace vexo {
namespace {

using testing::clip;
using testing::drain;

constexpr std::uint8_t kCpu = 2;

struct UnscaledCase {
  const char* file;
  std::uint64_t index;  // GStreamer's pad position, which is also ffmpeg's video track here
  std::size_t frames;
};

class UnscaledDecode : public ::testing::TestWithParam<UnscaledCase> {};

TEST_P(UnscaledDecode, MatchesFfmpegByteForByteAndEndsWithoutError) {
  const auto& c = GetParam();
  auto built = build_gstreamer_pipeline(clip(c.file), c.index, kCpu, std::nullopt, 0, 8);
  ASSERT_TRUE(built) << built.error();
  const auto got = drain(*built);
  EXPECT_EQ(got.first_error, "");
  ASSERT_EQ(got.frames.size(), c.frames);
  for (std::size_t i = 0; i < got.frames.size(); ++i) {
    EXPECT_EQ(got.frames[i].index, i);
    EXPECT_EQ(got.frames[i].width, 320U);
    EXPECT_EQ(got.frames[i].height, 240U);
  }
  const auto expected = testing::ffmpeg_nv12(clip(c.file), static_cast<int>(c.index));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(testing::concatenated(got.frames) == expected);
}

INSTANTIATE_TEST_SUITE_P(Clips, UnscaledDecode,
                         ::testing::Values(UnscaledCase{"h264.mp4", 0, 90},
                                           UnscaledCase{"hevc.mp4", 0, 90},
                                           UnscaledCase{"h264_faststart.mp4", 0, 90},
                                           UnscaledCase{"h264_bframes.mp4", 0, 90},
                                           // The display matrix does not turn the pictures.
                                           UnscaledCase{"rotated.mp4", 0, 90},
                                           UnscaledCase{"two_tracks.mp4", 1, 90},
                                           // Cut in its media data: the pictures before the
                                           // cut, then the end, as for a whole file.
                                           UnscaledCase{"truncated.mp4", 0, 43}));

TEST(GstPipeline, TheSecondTrackIsTheOneWhosePicturesCountFromAThousand) {
  auto built = build_gstreamer_pipeline(clip("two_tracks.mp4"), 1, kCpu, std::nullopt, 0, 8);
  ASSERT_TRUE(built) << built.error();
  const auto got = drain(*built, 3);
  ASSERT_EQ(got.frames.size(), 3U);
  EXPECT_EQ(testing::burnt_number(got.frames[0]), 1000U);
  EXPECT_EQ(testing::burnt_number(got.frames[2]), 1002U);
}

struct ScaledCase {
  std::uint32_t width;
  std::uint32_t height;
};

class ScaledDecode : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledDecode, IsCloseToFfmpegsScalingWithPackedOddPlanes) {
  const auto [w, h] = GetParam();
  auto built = build_gstreamer_pipeline(clip("h264.mp4"), 0, kCpu, OutputSize{w, h}, 0, 8);
  ASSERT_TRUE(built) << built.error();
  const auto got = drain(*built);
  ASSERT_EQ(got.first_error, "");
  ASSERT_EQ(got.frames.size(), 90U);
  const std::size_t frame_bytes = kelo::video::nv12_frame_bytes(w, h);
  const auto expected = testing::ffmpeg_nv12(
      clip("h264.mp4"), 0, "scale=" + std::to_string(w) + ":" + std::to_string(h) + ",format=nv12");
  ASSERT_EQ(expected.size(), 90 * frame_bytes);
  for (std::size_t i = 0; i < got.frames.size(); ++i) {
    const auto& frame = got.frames[i];
    ASSERT_EQ(frame.width, w);
    ASSERT_EQ(frame.height, h);
    ASSERT_EQ(frame.data.size(), frame_bytes);
    EXPECT_GE(testing::psnr(frame.data.data(), expected.data() + i * frame_bytes, frame_bytes), 35)
        << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledDecode,
                         ::testing::Values(ScaledCase{160, 120}, ScaledCase{161, 121},
                                           ScaledCase{480, 360}));

struct StartCase {
  const char* file;
  double start_s;
  std::uint32_t first_number;  // the picture shown at start_s
  double period_s;             // of the pictures around start_s
  double first_time_s;         // of that picture
};

class StartAt : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartAt, TheFirstPictureIsTheOneAtTheStartTime) {
  const auto& c = GetParam();
  auto built = build_gstreamer_pipeline(clip(c.file), 0, kCpu, std::nullopt, c.start_s, 8);
  ASSERT_TRUE(built) << built.error();
  const auto got = drain(*built, 2);
  ASSERT_EQ(got.frames.size(), 2U) << got.first_error;
  const auto& first = got.frames[0];
  EXPECT_EQ(first.index, 0U);
  EXPECT_NEAR(testing::burnt_number(first), c.first_number, 1);
  EXPECT_NEAR(first.time_s, c.first_time_s, c.period_s / 2);
  EXPECT_EQ(testing::burnt_number(got.frames[1]), testing::burnt_number(first) + 1);
  const double step = got.frames[1].time_s - first.time_s;
  EXPECT_GT(step, 0);
  EXPECT_LE(step, c.period_s * 1.01);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, StartAt,
    ::testing::Values(StartCase{"h264.mp4", 1.5, 45, 1.0 / 30, 1.5},
                      // Between two pictures: the one on screen, its time clipped to the start.
                      StartCase{"h264.mp4", 1.52, 45, 1.0 / 30, 1.52},
                      StartCase{"h264_bframes.mp4", 2.0, 60, 1.0 / 30, 2.0},
                      StartCase{"hevc.mp4", 0.5, 15, 1.0 / 30, 0.5},
                      // 50 pictures at 25 per second, then 50 per second: 2.5 s is picture 75.
                      StartCase{"vfr.mp4", 1.0, 25, 1.0 / 25, 1.0},
                      StartCase{"vfr.mp4", 2.5, 75, 1.0 / 50, 2.5}));

struct NoStartCase {
  const char* file;
  std::uint64_t index;
};

// Each fails with GStreamer's own error from the bus, not the bare time-out: the bus is read
// before the pipeline goes to NULL, which flushes it. The shorter wait keeps a start that
// never prerolls from holding the test for 20 s.
TEST(GstPipeline, AFileOrTrackThatCannotPlayFailsWithGStreamersError) {
  const ScopedLang fr(Lang::Fr);
  const NoStartCase cases[] = {
      {"h264.mp4", 1},        // one video track: no pad video_1
      {"audio_only.mp4", 0},  // no video pad at all
      {"no_such_clip.mp4", 0},
  };
  for (const auto& c : cases) {
    auto built = build_gstreamer_pipeline(clip(c.file), c.index, kCpu, std::nullopt, 0, 8,
                                          std::chrono::seconds(5));
    ASSERT_FALSE(built) << c.file;
    EXPECT_FALSE(built.error().empty()) << c.file;
    EXPECT_NE(built.error(), "le pipeline ne démarre pas") << c.file;
  }
}

TEST(GstPipeline, AStartPastTheEndClosesTheChannelWithoutError) {
  auto built = build_gstreamer_pipeline(clip("h264.mp4"), 0, kCpu, std::nullopt, 10.0, 8);
  ASSERT_TRUE(built) << built.error();
  const auto got = drain(*built);
  EXPECT_EQ(got.first_error, "");
  EXPECT_TRUE(got.frames.empty());
}

TEST(GstPipeline, ACodecOtherThanH264AndH265IsNamedInTheError) {
  for (const auto& [lang, text] : {std::pair{Lang::Fr, "codec non pris en charge : video/mpeg"},
                                   std::pair{Lang::En, "unsupported codec: video/mpeg"}}) {
    const ScopedLang scoped(lang);
    auto built = build_gstreamer_pipeline(clip("odd_mpeg4.mp4"), 0, kCpu, std::nullopt, 0, 8);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), text);
  }
}

// This machine has neither the NVDEC nor the VA-API elements: each chain fails on its own
// decoder's absence, which is what sends the player on to the next backend.
TEST(GstPipeline, AHardwareChainWithoutItsElementsFailsNamingIt) {
  for (const auto& [backend, element] :
       {std::pair<std::uint8_t, const char*>{0, "nvh264dec"}, {1, "vah264dec"}, {7, "nvh264dec"}}) {
    if (GstElementFactory* found = gst_element_factory_find(element)) {
      gst_object_unref(found);
      continue;
    }
    auto built = build_gstreamer_pipeline(clip("h264.mp4"), 0, backend, std::nullopt, 0, 8);
    ASSERT_FALSE(built) << int(backend);
    EXPECT_NE(built.error().find(element), std::string::npos) << built.error();
  }
}

TEST(GstPipeline, ReleasingWhileTheReaderWaitsOnAFullChannelEndsTheReader) {
  auto built = build_gstreamer_pipeline(clip("h264.mp4"), 0, kCpu, std::nullopt, 0, 1);
  ASSERT_TRUE(built) << built.error();
  // The channel holds one picture; the reader's next send waits for room that never comes.
  while (true) {
    auto got = built->frames.try_receive();
    if (got.value) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  { auto dropped = std::move(*built); }
  join_retired_threads();  // returns only once the reader has ended
}

TEST(GstPipeline, ReleasingWhileTheReaderWaitsOnTheSinkEndsTheReader) {
  auto built = build_gstreamer_pipeline(clip("h264.mp4"), 0, kCpu, std::nullopt, 0, 8);
  ASSERT_TRUE(built) << built.error();
  { auto dropped = std::move(*built); }
  join_retired_threads();
}

TEST(GstPipeline, InitialisationKeepsItsOutcome) {
  EXPECT_EQ(ensure_gstreamer_init(), std::nullopt);
  EXPECT_EQ(ensure_gstreamer_init(), std::nullopt);
}

}  // namespace
}  // namespace vexo
