// The ffmpeg decoder driving the real ffmpeg, checked against ffmpeg's own raw output.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "video_decode/decoder_test_support.h"
#include "video_decode/ffmpeg_decoder.h"
#include "video_decode/start_decoder.h"

namespace vexo {
namespace {

using testing::burnt_in_number;
using testing::concatenated;
using testing::drain;
using testing::ffmpeg_raw_frames;
using testing::ffprobe_video_streams;
using testing::video_clip;

// Track indices come from running ffprobe on the file. If it prints nothing, tracks is empty, and
// the tests notice through their checks on decoder or frame counts.
kelo::video::DecoderConfig clip_config(const std::string& path, std::uint32_t width,
                                       std::uint32_t height, double rate) {
  kelo::video::DecoderConfig c;
  c.ffmpeg_path = "/usr/bin/ffmpeg";
  c.video_path = path;
  c.tracks = ffprobe_video_streams(path);
  c.width = width;
  c.height = height;
  c.frame_rate = rate;
  c.engine = kelo::video::VideoEngine::Ffmpeg;
  return c;
}

// Every frame of the one decoder that `mask` leaves, started at `start_s`.
std::vector<kelo::video::Nv12Frame> decode(const kelo::video::DecoderConfig& config,
                                           std::uint8_t backend, double start_s,
                                           const std::vector<bool>& mask = {}) {
  auto set = start_decoder(config, backend, start_s, mask);
  // GoogleTest's ASSERT macros need a function returning void, so the failure is recorded here and
  // the next line returns an empty list.
  EXPECT_TRUE(set.ok()) << set.error();
  if (!set.ok() || set->decoders.size() != 1) return {};
  return drain(std::get<FfmpegDecoder>(set->decoders.front()));
}

// Peak signal-to-noise ratio in decibels over all bytes, luma and chroma alike. A mean squared
// error of 1 gives about 48.1, and the threshold of 35 used below allows about 20.6. Inputs that
// are empty or differ in size score 0, which fails that threshold.
double psnr(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Plain char may be signed, in which case a byte of 200 would count as -56 and distort the
    // difference.
    const double d = static_cast<double>(static_cast<unsigned char>(a[i])) -
                     static_cast<double>(static_cast<unsigned char>(b[i]));
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.size());
  // Identical inputs have no error to divide by, so they get a fixed 99.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct ClipCase {
  const char* clip;
  const char* oracle_clip;  // the file whose plain ffmpeg output must match
  std::uint32_t width, height;
  std::size_t position;  // among the video tracks
  // Number burnt into the track's first frame. The second track of two_tracks.mp4 starts at 1000,
  // so decoding the wrong track shows at once.
  std::uint32_t first_number;
};

class FfmpegDecoderClip : public ::testing::TestWithParam<ClipCase> {};

const ClipCase kClips[] = {
    {"h264.mp4", "h264.mp4", 320, 240, 0, 0},
    {"h264_faststart.mp4", "h264_faststart.mp4", 320, 240, 0, 0},
    {"hevc.mp4", "hevc.mp4", 320, 240, 0, 0},
    {"h264_bframes.mp4", "h264_bframes.mp4", 320, 240, 0, 0},
    // Odd sizes round the chroma plane up, as ffmpeg lays it.
    {"odd_mpeg4.mp4", "odd_mpeg4.mp4", 321, 241, 0, 0},
    // The display matrix is ignored: the stored, unturned picture of h264.mp4.
    {"rotated.mp4", "h264.mp4", 320, 240, 0, 0},
    {"two_tracks.mp4", "two_tracks.mp4", 320, 240, 1, 1000},
    {"clip.avi", "clip.avi", 320, 240, 0, 0},
};

TEST_P(FfmpegDecoderClip, TheProcessorBackendGivesFfmpegsOwnBytes) {
  const ClipCase& c = GetParam();
  const std::string path = video_clip(c.clip);
  const auto config = clip_config(path, c.width, c.height, 30);
  // The mask gets an entry for every track because start_decoder decodes the tracks a shorter mask
  // leaves out. For position 1 of two tracks it becomes {false, true}.
  std::vector<bool> mask(config.tracks.size(), false);
  // Must stop the test here, as writing past the end of the mask would be undefined.
  ASSERT_LT(c.position, mask.size()) << c.clip;
  mask[c.position] = true;
  const auto frames = decode(config, 6, 0, mask);
  ASSERT_EQ(frames.size(), 90u) << c.clip;
  // The oracle selects by position among the video streams (0:v:N), whereas config.tracks holds
  // stream indices within the whole file.
  const std::string oracle =
      ffmpeg_raw_frames(video_clip(c.oracle_clip), static_cast<int>(c.position));
  // Compared inside EXPECT_TRUE so that a mismatch prints only the two sizes: 90 frames of 320 by
  // 240 come to 10,368,000 bytes, which EXPECT_EQ would try to print.
  EXPECT_TRUE(concatenated(frames) == oracle)
      << c.clip << ": " << concatenated(frames).size() << " bytes against " << oracle.size();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].width, c.width) << c.clip;
    ASSERT_EQ(frames[i].height, c.height) << c.clip;
    EXPECT_EQ(burnt_in_number(frames[i]), c.first_number + i) << c.clip << " frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, FfmpegDecoderClip, ::testing::ValuesIn(kClips),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so h264.mp4 becomes h264_mp4. The results must also stay
                           // unique, which a new clip differing only in punctuation would break.
                           std::string name = info.param.clip;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(FfmpegDecoderReal, StreamIndicesFollowTheFilesTrackOrder) {
  // `tracks` holds the MP4 track indices: ffmpeg must number the streams the same way.
  EXPECT_EQ(ffprobe_video_streams(video_clip("two_tracks.mp4")),
            (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(ffprobe_video_streams(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4"),
            (std::vector<std::uint64_t>{0}));
}

TEST(FfmpegDecoderReal, BothTracksOfATwoTrackVideoDecodeSideBySide) {
  const auto config = clip_config(video_clip("two_tracks.mp4"), 320, 240, 30);
  auto set = start_decoder(config, 6, 0, {});
  ASSERT_TRUE(set.ok()) << set.error();
  ASSERT_EQ(set->decoders.size(), 2u);
  // The second decoder may fill its channel while the first is drained; its reader then blocks
  // until frames are taken, so reading the two in turn loses nothing.
  const auto first = drain(std::get<FfmpegDecoder>(set->decoders[0]));
  const auto second = drain(std::get<FfmpegDecoder>(set->decoders[1]));
  ASSERT_EQ(first.size(), 90u);
  ASSERT_EQ(second.size(), 90u);
  EXPECT_EQ(burnt_in_number(first[10]), 10u);
  EXPECT_EQ(burnt_in_number(second[10]), 1010u);
}

TEST(FfmpegDecoderReal, ARealCameraFileFromALateStartMatchesFfmpeg) {
  const std::string path = VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4";
  auto config = clip_config(path, 854, 480, 30000.0 / 1001.0);
  const auto frames = decode(config, 6, 11);
  ASSERT_FALSE(frames.empty());
  // Both sides must begin on the same frame. At 30000/1001 frames a second, 11 s is frame 329.67:
  // the decoder picks the nearest, 330, and seeks a quarter period before it, while plain ffmpeg
  // starts at the first frame from 11 s on, also 330, at 11.011 s.
  const std::string oracle = testing::run_for_output(
      "/usr/bin/ffmpeg", {"-nostdin", "-loglevel", "error", "-ss", "11.000000", "-i", path, "-map",
                          "0:v:0", "-vf", "format=nv12", "-f", "rawvideo", "-"});
  EXPECT_EQ(concatenated(frames).size(), oracle.size());
  EXPECT_TRUE(concatenated(frames) == oracle);
}

TEST(FfmpegDecoderReal, ScaledFramesAreCloseToFfmpegsOwnScaling) {
  struct Case {
    const char* clip;
    std::uint32_t width, height, scaled_width, scaled_height;
  };
  // One clip is halved, one goes from odd to odd sizes and one is enlarged.
  const Case cases[] = {
      {"h264.mp4", 320, 240, 160, 120},
      {"odd_mpeg4.mp4", 321, 241, 161, 121},
      {"hevc.mp4", 320, 240, 480, 360},
  };
  for (const auto& c : cases) {
    auto config = clip_config(video_clip(c.clip), c.width, c.height, 30);
    config.scaled = true;
    config.scaled_width = c.scaled_width;
    config.scaled_height = c.scaled_height;
    const auto frames = decode(config, 6, 0);
    ASSERT_EQ(frames.size(), 90u) << c.clip;
    EXPECT_EQ(frames[0].width, c.scaled_width);
    EXPECT_EQ(frames[0].height, c.scaled_height);
    // For 161 by 121 this is 19,481 luma bytes plus 61 chroma rows of 162, 29,363 in all.
    EXPECT_EQ(frames[0].data.size(),
              kelo::video::nv12_frame_bytes(c.scaled_width, c.scaled_height));
    // The oracle scales before converting to NV12, while the decoder's filter converts first. The
    // bytes can therefore differ slightly, and closeness is measured instead of equality.
    const std::string oracle =
        ffmpeg_raw_frames(video_clip(c.clip), 0,
                          "scale=" + std::to_string(c.scaled_width) + ":" +
                              std::to_string(c.scaled_height) + ",format=nv12");
    EXPECT_GE(psnr(concatenated(frames), oracle), 35.0) << c.clip;
  }
}

TEST(FfmpegDecoderReal, AStartAtTGivesFramesFromTOn) {
  struct Case {
    double start_s;
    double rate;
  };
  const Case cases[] = {{1.5, 30}, {2.0, 0}, {0.9, 30}};
  for (const auto& c : cases) {
    const auto config = clip_config(video_clip("h264.mp4"), 320, 240, c.rate);
    const auto frames = decode(config, 6, c.start_s);
    ASSERT_FALSE(frames.empty()) << c.start_s;
    // The clip runs at 30 frames a second whatever rate the configuration states, so c.rate, which
    // is 0 in one case, cannot be used. A start of 1.5 s gives frame 45 and leaves 45 of the 90.
    const double first = c.start_s * 30;
    EXPECT_NEAR(static_cast<double>(burnt_in_number(frames[0])), first, 1) << c.start_s;
    // Numbers follow on, and so do the stamps.
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(burnt_in_number(frames[i]), burnt_in_number(frames[0]) + i) << c.start_s;
      // The starts all fall exactly on a frame (45, 60 and 27), so the first stamp equals the
      // requested start. With rate 0 the step is a thirtieth of a second as well.
      EXPECT_DOUBLE_EQ(frames[i].time_s, c.start_s + static_cast<double>(i) / 30.0);
    }
    EXPECT_NEAR(static_cast<double>(frames.size()), 90 - first, 1) << c.start_s;
  }
}

TEST(FfmpegDecoderReal, VaapiFailsHereWithFfmpegsOwnText) {
  // The fallback message looked for below is the English one; in French its absence would prove
  // nothing.
  set_language(Lang::En);
  const auto config = clip_config(video_clip("h264.mp4"), 320, 240, 30);
  auto set = start_decoder(config, 3, 0, {});
  // Starting succeeds because the ffmpeg process itself launches; the VA-API failure only appears
  // later, as a closed channel without frames and an error text.
  ASSERT_TRUE(set.ok()) << set.error();
  auto& decoder = std::get<FfmpegDecoder>(set->decoders.front());
  EXPECT_TRUE(drain(decoder).empty());
  // Read after the drain, since ffmpeg may not have failed yet while the channel is open.
  const auto error = track_decoder_error(set->decoders.front());
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("vaapi"), std::string::npos) << *error;
  // "ffmpeg stopped" is the text used when ffmpeg wrote nothing itself, so finding it would mean
  // its own message was lost.
  EXPECT_EQ(error->find("ffmpeg stopped"), std::string::npos) << *error;
  set_language(Lang::Fr);
}

}  // namespace
}  // namespace vexo
