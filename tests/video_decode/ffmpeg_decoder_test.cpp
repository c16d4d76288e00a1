// The ffmpeg decoder against a fake ffmpeg that plays one fault each.
#include "video_decode/ffmpeg_decoder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/thread_retirement.h"
#include "i18n/i18n.h"
#include "video_decode/decoder_test_support.h"
#include "video_decode/start_decoder.h"

namespace vexo {
namespace {

using testing::drain;
using testing::FakeFfmpeg;

// 4 × 2 pictures: 8 luma bytes and one chroma row of 4, 12 bytes each.
constexpr std::size_t kFrameBytes = 12;

kelo::video::DecoderConfig fake_config(const FakeFfmpeg& fake, double rate = 0) {
  kelo::video::DecoderConfig c;
  c.ffmpeg_path = fake.path();
  c.video_path = "/videos/clip.mp4";
  c.tracks = {0};
  c.width = 4;
  c.height = 2;
  c.frame_rate = rate;
  return c;
}

class FfmpegDecoderFake : public ::testing::Test {
 protected:
  void SetUp() override { set_language(Lang::En); }
  void TearDown() override { set_language(Lang::Fr); }
};

TEST_F(FfmpegDecoderFake, TwoAndAHalfFramesGiveTwoStampedFramesAndNoError) {
  FakeFfmpeg fake("python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(30)))'");
  auto decoder = start_ffmpeg_decoder(fake_config(fake, 25), 6, 1.5, 0);
  ASSERT_TRUE(decoder.ok()) << decoder.error();
  const auto frames = drain(*decoder);
  ASSERT_EQ(frames.size(), 2u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].index, i);
    // 1.5 s lies between frames 37 and 38 of 25: the stamps start at frame 38's time.
    EXPECT_DOUBLE_EQ(frames[i].time_s, 1.52 + 0.04 * static_cast<double>(i));
    EXPECT_EQ(frames[i].width, 4u);
    EXPECT_EQ(frames[i].height, 2u);
    ASSERT_EQ(frames[i].data.size(), kFrameBytes);
    EXPECT_EQ(frames[i].data[0], i * kFrameBytes);
    EXPECT_EQ(frames[i].data[kFrameBytes - 1], (i + 1) * kFrameBytes - 1);
  }
  TrackDecoder track(std::move(*decoder));
  EXPECT_EQ(track_decoder_error(track), std::nullopt);
}

TEST_F(FfmpegDecoderFake, TheFakeSeesTheEnginesCommandLine) {
  FakeFfmpeg fake("exit 0");
  auto decoder = start_ffmpeg_decoder(fake_config(fake, 25), 6, 12.5, 3);
  ASSERT_TRUE(decoder.ok());
  EXPECT_TRUE(drain(*decoder).empty());
  // 12.5 s at 25 frames a second is frame 312.5: ffmpeg starts a quarter period before 313.
  EXPECT_EQ(fake.recorded_args(), ffmpeg_arguments(fake_config(fake, 25), 6, 12.51, 3));
}

TEST(FfmpegStart, TheNearestFrameComesFirstUnderItsOwnTime) {
  const struct {
    double start_s, rate, seek_s, first_s;
  } cases[] = {
      {2.313, 30, 68.75 / 30, 69.0 / 30},  // frame 69.39: 69, not the 70 a seek at 2.313 gives
      {2.3, 30, 68.75 / 30, 69.0 / 30},    // on a frame: that frame
      {11.0, 30000.0 / 1001, 329.75 * 1001 / 30000, 330.0 * 1001 / 30000},
      {0.01, 30, 0, 0},  // nearest to the first frame: no seek at all
      {0, 30, 0, 0},
      {2, 0, 2, 2},  // no rate known: as asked
  };
  for (const auto& c : cases) {
    const FfmpegStart got = ffmpeg_start_for(c.start_s, c.rate);
    EXPECT_NEAR(got.seek_s, c.seek_s, 1e-12) << c.start_s;
    EXPECT_NEAR(got.first_frame_s, c.first_s, 1e-12) << c.start_s;
  }
}

TEST_F(FfmpegDecoderFake, AnUnknownRateStampsThirtiethsOfASecond) {
  FakeFfmpeg fake("head -c 36 /dev/zero");
  auto decoder = start_ffmpeg_decoder(fake_config(fake, 0), 6, 2, 0);
  ASSERT_TRUE(decoder.ok());
  const auto frames = drain(*decoder);
  ASSERT_EQ(frames.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(frames[i].time_s, 2 + static_cast<double>(i) / 30.0);
  }
}

TEST_F(FfmpegDecoderFake, AFailureIsNeverSilent) {
  struct Case {
    const char* body;
    Lang lang;
    std::string expected;
  };
  const Case cases[] = {
      // ffmpeg's own words, trimmed, win over the status.
      {"printf '  Unknown decoder\\n\\n' >&2; exit 1", Lang::En, "Unknown decoder"},
      // Invalid UTF-8 still names the fault, each bad byte replaced.
      {"printf 'bad \\377\\376 file\\n' >&2; exit 1", Lang::En, "bad \uFFFD\uFFFD file"},
      {"exit 1", Lang::En, "ffmpeg stopped (status 1)"},
      {"exit 1", Lang::Fr, "ffmpeg s'est arrêté (code 1)"},
      {"kill -9 $$", Lang::En, "ffmpeg stopped (signal SIGKILL)"},
      {"kill -11 $$", Lang::Fr, "ffmpeg s'est arrêté (signal SIGSEGV)"},
      // A message with a success exit is still the decoder's error.
      {"echo 'late warning' >&2; exit 0", Lang::En, "late warning"},
  };
  for (const auto& c : cases) {
    set_language(c.lang);
    FakeFfmpeg fake(c.body);
    auto decoder = start_ffmpeg_decoder(fake_config(fake), 6, 0, 0);
    ASSERT_TRUE(decoder.ok()) << c.body;
    EXPECT_TRUE(drain(*decoder).empty()) << c.body;
    TrackDecoder track(std::move(*decoder));
    EXPECT_EQ(track_decoder_error(track), c.expected) << c.body;
  }
}

TEST_F(FfmpegDecoderFake, AFfmpegThatCannotStartSaysWhyInEachLanguage) {
  FakeFfmpeg fake("exit 0");
  auto config = fake_config(fake);
  config.ffmpeg_path = fake.path().parent_path() / "missing";
  auto en = start_ffmpeg_decoder(config, 6, 0, 0);
  ASSERT_FALSE(en.ok());
  EXPECT_EQ(en.error(), "ffmpeg could not start: No such file or directory");
  set_language(Lang::Fr);
  auto fr = start_ffmpeg_decoder(config, 6, 0, 0);
  ASSERT_FALSE(fr.ok());
  EXPECT_EQ(fr.error(), "ffmpeg n'a pas pu démarrer : No such file or directory");
}

TEST_F(FfmpegDecoderFake, ASilentFfmpegGivesNothingUntilKilledThenCloses) {
  FakeFfmpeg fake("exec sleep 1000");
  auto decoder = start_ffmpeg_decoder(fake_config(fake), 6, 0, 0);
  ASSERT_TRUE(decoder.ok());
  const auto first = decoder->frames.try_receive();
  EXPECT_FALSE(first.value.has_value());
  EXPECT_FALSE(first.closed);
  decoder->child.release();
  EXPECT_TRUE(drain(*decoder).empty());
}

TEST_F(FfmpegDecoderFake, ReleasingMidStreamEndsBothReaders) {
  // Endless output: the frame reader blocks on the full channel, ffmpeg on its full pipe.
  FakeFfmpeg fake("echo starting >&2; exec cat /dev/zero");
  {
    auto decoder = start_ffmpeg_decoder(fake_config(fake), 6, 0, 0);
    ASSERT_TRUE(decoder.ok());
    std::size_t taken = 0;
    while (taken < 20) {
      if (decoder->frames.try_receive().value) ++taken;
    }
  }
  // Returns only once the retired readers have ended.
  join_retired_threads();
}

TEST_F(FfmpegDecoderFake, KillingTheChildClosesAFullChannelAfterItsFrames) {
  FakeFfmpeg fake("exec cat /dev/zero");
  auto decoder = start_ffmpeg_decoder(fake_config(fake), 6, 0, 0);
  ASSERT_TRUE(decoder.ok());
  while (!decoder->frames.try_receive().value) {
  }
  decoder->child.release();
  const auto rest = drain(*decoder);
  // Those queued, then what was left in the pipe: whole pictures, indices still in order.
  for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(rest[i].index, i + 1);
}

TEST_F(FfmpegDecoderFake, TheMaskPicksTheTracksAndKeepsTheirPositions) {
  FakeFfmpeg fake("exit 0");
  auto config = fake_config(fake);
  config.tracks = {1, 2};
  struct Case {
    std::vector<bool> mask;
    std::vector<std::size_t> positions;
  };
  const Case cases[] = {
      {{}, {0, 1}},         {{true, false}, {0}}, {{false, true}, {1}},
      {{false}, {1}},  // a shorter mask decodes the tracks it has no entry for
      {{false, false}, {}},
  };
  for (const auto& c : cases) {
    auto set = start_decoder(config, 6, 0, c.mask);
    ASSERT_TRUE(set.ok()) << set.error();
    EXPECT_EQ(set->track_positions, c.positions);
    EXPECT_EQ(set->decoders.size(), c.positions.size());
    EXPECT_EQ(set->pending.size(), c.positions.size());
    EXPECT_EQ(set->track_count, 2u);
  }
}

TEST_F(FfmpegDecoderFake, EachTrackMapsItsOwnStreamIndex) {
  FakeFfmpeg fake("exit 0");
  auto config = fake_config(fake);
  config.tracks = {7, 3};
  auto set = start_decoder(config, 6, 0, {false, true});
  ASSERT_TRUE(set.ok());
  drain(std::get<FfmpegDecoder>(set->decoders.front()));
  const auto args = fake.recorded_args();
  const auto map = std::find(args.begin(), args.end(), "-map");
  ASSERT_NE(map, args.end());
  EXPECT_EQ(*(map + 1), "0:3");
}

TEST_F(FfmpegDecoderFake, ASecondTrackThatCannotStartKillsTheFirst) {
  // Descriptors run out exactly at the second start's pipes: the first start takes four and
  // its child one more, and keeps two; the second needs four again. Holes below the highest
  // open descriptor are filled first, so that the next ones are taken in order. The limit is
  // inherited by the fake ffmpeg, whose shell moves its script to descriptor 10 or above:
  // below 16 it would exit at once and free the first track's pipes for the second.
  int highest = 15;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    highest = std::max(highest, std::stoi(entry.path().filename().string()));
  }
  std::vector<UniqueFd> fillers;
  int lowest_free = -1;
  for (;;) {
    const int fd = ::dup(0);
    ASSERT_GE(fd, 0);
    if (fd > highest) {
      ::close(fd);
      lowest_free = fd;
      break;
    }
    fillers.emplace_back(fd);
  }

  FakeFfmpeg fake("exec sleep 1000");
  auto config = fake_config(fake);
  config.tracks = {0, 1};
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free) + 5;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  {
    // Under the same limit one track starts: the two-track start fails on its second.
    auto one = start_decoder(config, 6, 0, {true, false});
    EXPECT_TRUE(one.ok());
  }
  join_retired_threads();  // the readers' pipe ends are closed
  auto set = start_decoder(config, 6, 0, {});
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error(), "ffmpeg could not start: Too many open files");
  // The first ffmpeg was killed and waited for: no child is left, running or unreaped.
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace vexo
