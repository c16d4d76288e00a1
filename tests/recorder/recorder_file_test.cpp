// Recordings that reach the file, read back by ffprobe and ffmpeg. These need the real MP4
// writer: until it is in, every test here fails at the file's creation.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "i18n/i18n.h"
#include "record_frames.h"
#include "recorder/recorder.h"
#include "recorder/rgb_to_i420.h"
#include "testing/temp_dir.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::command_output;

struct Packet {
  long pts = 0;
  long duration = 0;
  bool key = false;
};

std::vector<Packet> packets(const fs::path& file) {
  std::vector<Packet> out;
  std::istringstream lines(command_output(
      "ffprobe -v error -select_streams v:0 -show_entries packet=pts,duration,flags -of csv=p=0 '" +
      file.string() + "'"));
  for (std::string line; std::getline(lines, line);) {
    Packet p;
    char flags[8] = {};
    if (std::sscanf(line.c_str(), "%ld,%ld,%7s", &p.pts, &p.duration, flags) == 3) {
      p.key = flags[0] == 'K';
      out.push_back(p);
    }
  }
  return out;
}

// "width=640\nheight=480\ntime_base=1/30\n"
std::string stream_facts(const fs::path& file) {
  return command_output(
      "ffprobe -v error -select_streams v:0 -show_entries stream=width,height,time_base "
      "-of default=nw=1 '" +
      file.string() + "'");
}

// Runs the encoding thread's body over `frames`, handed over with waiting sends so that none
// is dropped.
Result<std::uint64_t> record(std::vector<RecordFrame> frames, const fs::path& path,
                             const RecordHooks& hooks = {}) {
  auto [tx, rx] = make_bounded_channel<QueuedFrame>(kRecordChannelFrames);
  std::optional<Result<std::uint64_t>> result;
  std::thread encoder([&, rx = std::move(rx)]() mutable {
    result = record_mp4_video(std::move(rx), path, 30, nullptr, hooks);
  });
  for (auto& f : frames) {
    if (!tx.send(QueuedFrame{std::move(f), 0})) break;  // the thread ended early
  }
  { auto gone = std::move(tx); }
  encoder.join();
  return std::move(*result);
}

std::vector<RecordFrame> bars(std::size_t w, std::size_t h, std::size_t count,
                              std::size_t from = 0) {
  std::vector<RecordFrame> frames;
  for (std::size_t i = 0; i < count; ++i) frames.push_back(testing::bars_frame(w, h, from + i));
  return frames;
}

// Each packet starts where the one before ends, the first at 0, and together they last
// `ticks`: the frames the encoder skipped lengthen the sample before them.
void expect_contiguous(const std::vector<Packet>& ps, long ticks) {
  ASSERT_FALSE(ps.empty());
  EXPECT_EQ(ps.front().pts, 0);
  EXPECT_TRUE(ps.front().key);
  for (std::size_t i = 1; i < ps.size(); ++i) {
    EXPECT_EQ(ps[i].pts, ps[i - 1].pts + ps[i - 1].duration) << "packet " << i;
  }
  EXPECT_EQ(ps.back().pts + ps.back().duration, ticks);
}

class RecorderFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    path_ = dir_ / "out.mp4";
  }
  void TearDown() override {
    set_language(Lang::Fr);
    fs::remove_all(dir_);
  }
  TempDir tmp_{"vexo_recorder_file"};
  fs::path dir_;
  fs::path path_;
};

TEST_F(RecorderFile, NinetyFramesOfBarsMakeThreeSecondsOf640x480) {
  const auto samples = record(bars(640, 480, 90), path_);
  ASSERT_TRUE(samples) << samples.error();
  const auto ps = packets(path_);
  // At 120 kbit/s the rate control skips a few frames after the key frame; each one lengthens
  // the sample before it, so the track still lasts 90 ticks of 1/30 s.
  EXPECT_EQ(ps.size(), *samples);
  EXPECT_GT(*samples, 60u);
  expect_contiguous(ps, 90);
  EXPECT_EQ(stream_facts(path_), "width=640\nheight=480\ntime_base=1/30\n");
}

// A bar's colour after our conversion and the decoder's own BT.601 limited-range way back:
// the truncations alone move magenta's blue to 252.
std::array<double, 3> round_trip(const std::array<std::uint8_t, 3>& rgb) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 16 * 2; ++i) pixels.insert(pixels.end(), rgb.begin(), rgb.end());
  I420Picture p;
  p.resize(16, 2);
  rgb_to_i420(pixels, 16, 2, p.y(), p.u(), p.v());
  const double y = 1.164 * (p.y()[0] - 16), u = p.u()[0] - 128.0, v = p.v()[0] - 128.0;
  auto held = [](double x) { return std::clamp(x, 0.0, 255.0); };
  return {held(y + 1.596 * v), held(y - 0.813 * v - 0.391 * u), held(y + 2.018 * u)};
}

TEST_F(RecorderFile, DecodedBarsKeepTheirColours) {
  const auto samples = record(bars(640, 480, 90), path_);
  ASSERT_TRUE(samples) << samples.error();
  const std::string rgb = command_output("ffmpeg -v error -i '" + path_.string() +
                                         "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
  const std::size_t w = 640, h = 480, frame_bytes = w * h * 3;
  ASSERT_EQ(rgb.size() % frame_bytes, 0u);
  ASSERT_GE(rgb.size() / frame_bytes, *samples);
  for (const std::size_t f : {std::size_t{0}, rgb.size() / frame_bytes - 1}) {
    const auto* px = reinterpret_cast<const std::uint8_t*>(rgb.data() + f * frame_bytes);
    for (std::size_t bar = 0; bar < 8; ++bar) {
      // Inside the bar, below the moving square and away from the bar's edges.
      double sum[3] = {};
      std::size_t n = 0;
      for (std::size_t y = 100; y < 470; y += 2) {
        for (std::size_t x = bar * 80 + 8; x < bar * 80 + 72; ++x, ++n) {
          for (int c = 0; c < 3; ++c) sum[c] += px[(y * w + x) * 3 + c];
        }
      }
      const auto expected = round_trip(testing::kBars[bar]);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(sum[c] / static_cast<double>(n), expected[c], 6.0)
            << "frame " << f << " bar " << bar << " channel " << c;
      }
    }
  }
}

TEST_F(RecorderFile, AWriteFailureAtTheTenthFrameLeavesAPlayableNineFrameFile) {
  RecordHooks hooks;
  hooks.fail_sample = 9;
  // Colour bars skip frames early on; a still picture after the key frame is cheap enough
  // that every frame gives a sample.
  std::vector<RecordFrame> frames;
  for (int i = 0; i < 20; ++i) frames.push_back(testing::bars_frame(640, 480, 0));
  const auto samples = record(std::move(frames), path_, hooks);
  ASSERT_FALSE(samples);
  EXPECT_EQ(samples.error().rfind("MP4 échantillon : ", 0), 0u) << samples.error();
  const auto ps = packets(path_);
  EXPECT_EQ(ps.size(), 9u);
  const std::string decoded =
      command_output("ffmpeg -v error -i '" + path_.string() +
                     "' -vsync passthrough -f rawvideo -pix_fmt gray - 2>/dev/null");
  EXPECT_EQ(decoded.size(), 640u * 480u * 9u);
}

TEST_F(RecorderFile, NoiseTheEncoderSkipsStillLastsAsLongAsTheFramesReceived) {
  std::vector<RecordFrame> frames;
  for (std::uint32_t i = 0; i < 60; ++i) frames.push_back(testing::noise_frame(320, 240, i));
  const auto samples = record(std::move(frames), path_);
  ASSERT_TRUE(samples) << samples.error();
  EXPECT_LT(*samples, 60u) << "the noise should have made the encoder skip frames";
  const auto ps = packets(path_);
  EXPECT_EQ(ps.size(), *samples);
  expect_contiguous(ps, 60);
}

TEST_F(RecorderFile, FramesOfAnotherSizeAreLeftOut) {
  std::vector<RecordFrame> frames = bars(640, 480, 10);
  for (auto& f : bars(800, 600, 10, 10)) frames.push_back(std::move(f));
  const auto samples = record(std::move(frames), path_);
  ASSERT_TRUE(samples) << samples.error();
  EXPECT_LE(*samples, 10u);
  EXPECT_EQ(packets(path_).size(), *samples);
  EXPECT_EQ(stream_facts(path_), "width=640\nheight=480\ntime_base=1/30\n");
}

TEST_F(RecorderFile, StopWaitsForTheQueuedFramesThroughTheRecorder) {
  Recorder rec = start_recorder(path_, 30);
  std::uint64_t sent = 0;
  for (std::size_t i = 0; i < 30; ++i) {
    // Paced like the caller; the channel holds 16, so even a slow thread drops none.
    if (send_frame(rec, testing::bars_frame(320, 240, 0)) == FrameSend::sent) ++sent;
    if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(sent, 30u);
  const auto samples = stop_recorder(std::move(rec));
  ASSERT_TRUE(samples) << samples.error();
  const auto ps = packets(path_);
  EXPECT_EQ(ps.size(), *samples);
  expect_contiguous(ps, 30);
}

}  // namespace
}  // namespace vexo
