/*
 * Pins the exact argument list that ffmpeg_arguments builds for several backend numbers, scaled or
 * not, and the output size and frame period worked out from the same configuration. No process is
 * started: config() fills in the settings and the tests compare the returned values. Whole lists
 * are compared, so the order of the options counts as much as their presence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video_decode/ffmpeg_decoder.h"

namespace vexo {
namespace {

using Args = std::vector<std::string>;

kelo::video::DecoderConfig config(bool scaled, double rate) {
  kelo::video::DecoderConfig c;
  c.ffmpeg_path = "/usr/bin/ffmpeg";
  c.video_path = "/videos/run 1.mp4";
  c.tracks = {5};
  c.width = 1920;
  c.height = 1080;
  c.frame_rate = rate;
  c.scaled = scaled;
  c.scaled_width = 1280;
  c.scaled_height = 720;
  return c;
}

Args concat(std::initializer_list<Args> parts) {
  Args out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(FfmpegArguments, EachBackendScaledOrNotFromAnyStartAndRate) {
  // These fragments are joined in a fixed order because ffmpeg applies options to the next file
  // named. The hwaccel options, -noautorotate and -ss must precede -i to act on the input; -map,
  // -vf and -r follow it and act on the output.
  const Args head{"-nostdin", "-loglevel", "error"};
  const Args input{"-noautorotate"};
  const Args source{"-protocol_whitelist", "file", "-i", "file:/videos/run 1.mp4", "-map", "0:5"};
  const Args tail{"-f", "rawvideo", "-"};
  const Args vaapi{"-hwaccel", "vaapi", "-hwaccel_output_format", "vaapi"};
  const Args cuda{"-hwaccel", "cuda", "-hwaccel_output_format", "cuda"};
  const Args qsv{"-hwaccel", "qsv", "-hwaccel_output_format", "qsv"};
  const Args seek{"-ss", "12.500000"};
  const Args rate{"-r", "25.000000"};
  struct Case {
    std::uint8_t backend;
    bool scaled;
    double start_s;
    double rate;
    Args expected;
  };
  // The hwaccel output formats keep decoded pictures in graphics memory, so those chains need
  // hwdownload before format=nv12. A start of 12.5 is written as 12.500000, while a start of 0
  // adds no -ss and a rate of 0 adds no -r.
  const Case cases[] = {
      {6, false, 0, 0, concat({head, input, source, {"-vf", "format=nv12,scale=1920:1080"}, tail})},
      {6, true, 12.5, 25,
       concat({head, input, seek, source, {"-vf", "format=nv12,scale=1280:720"}, rate, tail})},
      // A start before the video's beginning seeks nowhere; an unknown rate forces none.
      {6, false, -1, -3,
       concat({head, input, source, {"-vf", "format=nv12,scale=1920:1080"}, tail})},
      {3, false, 12.5, 0,
       concat({head,
               vaapi,
               input,
               seek,
               source,
               {"-vf", "hwdownload,format=nv12,scale=1920:1080"},
               tail})},
      // VA-API downloads first and scales on the processor.
      {3, true, 0, 25,
       concat({head,
               vaapi,
               input,
               source,
               {"-vf", "hwdownload,format=nv12,scale=1280:720"},
               rate,
               tail})},
      {4, false, 0, 25,
       concat({head,
               cuda,
               input,
               source,
               {"-vf", "hwdownload,format=nv12,scale=1920:1080"},
               rate,
               tail})},
      // NVDEC and Quick Sync scale on the graphics card before the download.
      {4, true, 12.5, 0,
       concat({head,
               cuda,
               input,
               seek,
               source,
               {"-vf", "scale_cuda=1280:720,hwdownload,format=nv12,scale=1280:720"},
               tail})},
      {5, false, 12.5, 25,
       concat({head,
               qsv,
               input,
               seek,
               source,
               {"-vf", "hwdownload,format=nv12,scale=1920:1080"},
               rate,
               tail})},
      {5, true, 0, 0,
       concat({head,
               qsv,
               input,
               source,
               {"-vf", "scale_qsv=1280:720,hwdownload,format=nv12,scale=1280:720"},
               tail})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ffmpeg_arguments(config(c.scaled, c.rate), c.backend, c.start_s, 5), c.expected)
        << "backend " << int(c.backend) << " scaled " << c.scaled << " start " << c.start_s
        << " rate " << c.rate;
  }
}

TEST(FfmpegArguments, ARelativeVideoPathIsMadeAbsoluteBehindTheFileProtocol) {
  // A name such as "http:x" or "concat:a|b" must stay a file name.
  auto c = config(false, 0);
  c.video_path = "concat:a|b.mp4";
  const Args args = ffmpeg_arguments(c, 6, 0, 0);
  const auto input = std::find(args.begin(), args.end(), "-i");
  ASSERT_NE(input, args.end());
  // The working folder goes in front of the whole name, so "concat:" ends up inside an absolute
  // path and is not read as a protocol.
  const std::string expected =
      "file:" + (std::filesystem::current_path() / "concat:a|b.mp4").string();
  EXPECT_EQ(*(input + 1), expected);
  // The whitelist is an input option and has to stand before the -i it restricts.
  EXPECT_EQ(*(input - 2), "-protocol_whitelist");
  EXPECT_EQ(*(input - 1), "file");
}

TEST(FfmpegFrames, SizeAndPeriodFollowTheOutputAndTheRate) {
  // 1280 * 720 = 921,600 luma bytes, plus half as many, 460,800, for the chroma.
  EXPECT_EQ(kelo::video::nv12_frame_bytes(1280, 720), 1'382'400u);
  const auto scaled = decoder_output_size(config(true, 0));
  EXPECT_EQ(scaled.width, 1280u);
  EXPECT_EQ(scaled.height, 720u);
  // This configuration also carries 1280 by 720 as its scaled size, which must be ignored while
  // scaled is false.
  const auto full = decoder_output_size(config(false, 0));
  EXPECT_EQ(full.width, 1920u);
  EXPECT_EQ(full.height, 1080u);
  EXPECT_DOUBLE_EQ(frame_period(25), 0.04);
  // A zero or negative rate counts as unknown and gives a thirtieth of a second.
  EXPECT_EQ(frame_period(0), 1.0 / 30.0);
  EXPECT_EQ(frame_period(-5), 1.0 / 30.0);
}

}  // namespace
}  // namespace vexo
