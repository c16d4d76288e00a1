/*
 * Tests the opening of a video, from the small decisions to the finished player. The pure steps
 * (decoded size, cube layout, proxy detection, start time, gravity) are checked with tables of
 * inputs and results. The opening itself runs with replaced services: a fixed ffmpeg path, a
 * canned probe and a decoding function that records its inputs, sends one frame set and signals a
 * promise. Tests wait for that promise before they read the record, since it is written on another
 * thread.
 */
#include "video_player/open_video.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>
#include <variant>

#include "i18n/i18n.h"
#include "video_decode/ffmpeg_discovery.h"

namespace vexo {
namespace {

namespace kv = kelo::video;

// A divisor must leave both sides whole and even. For 3840 x 2160 within 1000, 2 and 3 give widths
// of 1920 and 1280, still too wide, and 4 gives 960 x 540. For 1920 x 1080 within 100, 8 would
// give a height of 135, so 6 is the last usable divisor and the result stays wider than asked.
TEST(ChooseDecodedSize, LargestEvenDivisionWithinTheWidth) {
  struct Case {
    std::uint32_t w, h, max_width;
    bool scaled;
    std::uint32_t sw, sh;
  } cases[] = {
      {3840, 2160, 1920, true, 1920, 1080}, {3840, 2160, 1000, true, 960, 540},
      {1920, 1080, 600, true, 480, 270},  // divisor 3 would still be 640 wide
      {1920, 1080, 100, true, 320, 180},  // none fits: the largest divisor (6; 8 is odd)
      {1920, 1080, 4000, false, 0, 0},    // divisor 1 is full size
      {1921, 1080, 600, false, 0, 0},     // no divisor, not even 1, gives an even width
      {0, 1080, 600, false, 0, 0},          {1920, 0, 600, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " within " << c.max_width);
    const DecodedSize got = choose_decoded_size(c.w, c.h, std::nullopt, c.max_width);
    EXPECT_EQ(got.scaled, c.scaled);
    // An unscaled result is judged by its flag alone; the zeros in those rows are not compared.
    if (c.scaled) {
      EXPECT_EQ(got.width, c.sw);
      EXPECT_EQ(got.height, c.sh);
    }
  }
}

// Builds a two-track cube frame whose faces fill the width at the default start: 32 + 3 x 1344 +
// 32 = 4096. Other values of `start` break that sum on purpose.
kv::EacLayout cube(std::uint32_t start = 32) {
  kv::EacLayout layout;
  layout.frame_width = 4096;
  layout.frame_height = 1344;
  layout.side = 1344;
  layout.step = 1344;
  layout.start = start;
  // Faces 0 to 2 go to track 0 and faces 3 to 5 to track 1, each in columns 0 to 2.
  for (std::uint8_t i = 0; i < 6; ++i) {
    layout.faces[i].id = i;
    layout.faces[i].track = i / 3;
    layout.faces[i].column = i % 3;
  }
  return layout;
}

// The frame size and the face positions must be divided by the same number. Within 2048 the
// divisor is 2, and 16 + 3 x 672 + 16 still gives 2048. Within 1000 it is 8, as 4 leaves 1024.
// With a start of 30, halving gives 15 + 3 x 672 + 15 = 2046, two short of the width, so
// everything returns to full size.
TEST(ChooseDecodedSize, CubeLayoutsShrinkWithTheirFaces) {
  struct Case {
    std::uint32_t start, max_width;
    bool scaled;
    std::uint32_t sw, sh, side, step, first;
    float scale;
  } cases[] = {
      {32, 2048, true, 2048, 672, 672, 672, 16, 0.5f},
      {32, 1000, true, 512, 168, 168, 168, 4, 0.125f},  // 3 and 5 to 7 do not divide 4096
      {32, 4096, false, 4096, 1344, 1344, 1344, 32, 1.0f},
      // Faces that do not fill the width: the reduction is dropped, full size.
      {30, 2048, false, 4096, 1344, 1344, 1344, 30, 1.0f},
      // An odd first face: no divisor above 1 keeps it whole.
      {33, 1000, false, 4096, 1344, 1344, 1344, 33, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "first face " << c.start << " within " << c.max_width);
    const kv::EacLayout probed = cube(c.start);
    const DecodedSize size = choose_decoded_size(4096, 1344, probed, c.max_width);
    const CubeLayoutChoice got = reduce_cube_layout(probed, size);
    EXPECT_EQ(got.size.scaled, c.scaled);
    if (c.scaled) {
      EXPECT_EQ(got.size.width, c.sw);
      EXPECT_EQ(got.size.height, c.sh);
    }
    // The layout is compared in unscaled cases too, so those rows carry the full frame size in
    // `sw` and `sh`.
    EXPECT_EQ(got.layout.frame_width, c.sw);
    EXPECT_EQ(got.layout.frame_height, c.sh);
    EXPECT_EQ(got.layout.side, c.side);
    EXPECT_EQ(got.layout.step, c.step);
    EXPECT_EQ(got.layout.start, c.first);
    EXPECT_FLOAT_EQ(got.layout_scale, c.scale);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(got.layout.faces[i].id, i);
  }
}

// The shape test allows a difference of 4 between the width and twice the height: 2880 against 2 x
// 1442 passes, 2880 against 2 x 1443 differs by 6 and fails, and 2875 against 2880 differs by 5
// and fails. A 0 x 0 size would meet the ratio, yet it must be refused.
TEST(Is360Proxy, OneTrackLrvFilesTwiceAsWideAsHigh) {
  struct Case {
    const char* name;
    std::uint32_t w, h;
    std::size_t tracks;
    bool cube;
    bool proxy;
  } cases[] = {
      {"GH010001.LRV", 2880, 1440, 1, false, true},
      {"GH010001.LRV", 2880, 1442, 1, false, true},  // |W - 2H| = 4
      {"GH010001.LRV", 2880, 1443, 1, false, false},
      {"GH010001.LRV", 2876, 1440, 1, false, true},
      {"GH010001.LRV", 2875, 1440, 1, false, false},
      {"GH010001.lrv", 2880, 1440, 1, false, true},
      {"GH010001.mp4", 2880, 1440, 1, false, false},
      {"GH010001.mp4", 2880, 1442, 1, false, false},
      {"GH010001.LRV", 2880, 1440, 2, false, false},
      {"GH010001.LRV", 2880, 1440, 1, true, false},
      {"GH010001.LRV", 0, 0, 1, false, false},
      {"LRV", 2880, 1440, 1, false, false},  // a name, no extension
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " " << c.w << "x" << c.h << " " << c.tracks);
    kv::VideoProbe probe;
    probe.coded_width = c.w;
    probe.coded_height = c.h;
    // The number of tracks is what counts here, so they can all have index 0.
    probe.video_tracks.assign(c.tracks, 0);
    if (c.cube) probe.eac_layout = cube();
    EXPECT_EQ(is_360_proxy(probe, std::filesystem::path("/videos") / c.name), c.proxy);
  }
}

// The upper limit is one frame before the end: 60 s at 25 frames per second gives 60 - 0.04 =
// 59.96. With a rate of 0 there is no frame length to subtract and the limit is the duration; with
// a duration of 0 there is no upper limit. The lower limit of 0 applies last: 0.02 - 1/30 is
// negative and becomes 0.
TEST(OpeningStartTime, ClampedToTheLastFrameOfAKnownDuration) {
  struct Case {
    double start, duration, rate, expected;
  } cases[] = {{-3, 60, 30, 0},        {100, 60, 30, 60 - 1.0 / 30}, {60, 60, 25, 59.96},
               {12.5, 60, 30, 12.5},   {100, 60, 0, 60},             {-3, 0, 30, 0},
               {100, 0, 30, 100},      {5, 0.02, 30, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " in " << c.duration << " at " << c.rate);
    EXPECT_DOUBLE_EQ(opening_start_time(c.start, c.duration, c.rate), c.expected);
  }
}

// Restores the language a test changed.
struct LanguageGuard {
  // Read when the guard is built, so the guard has to be declared before the first set_language.
  // Its destructor also runs when an ASSERT leaves the test early.
  Lang saved = current_language();
  ~LanguageGuard() { set_language(saved); }
};

// Replaces the search for ffmpeg and leaves the other services as OpeningServices sets them, so a
// test using this alone still goes through the default probe.
OpeningServices ffmpeg_at(std::optional<std::filesystem::path> path) {
  OpeningServices services;
  services.find_ffmpeg = [path] { return path; };
  return services;
}

// GStreamer is in the loop because the opening requires ffmpeg even when that engine is chosen.
TEST(OpenVideoPlayer, FailsWithoutFfmpegWhateverTheEngine) {
  const LanguageGuard guard;
  const auto clip = std::filesystem::path(VEXO_FIXTURES_DIR) / "video_clips/h264.mp4";
  struct Case {
    Lang lang;
    const char* text;
  } cases[] = {
      {Lang::Fr,
       "ffmpeg est introuvable : la lecture vidéo en a besoin. Il est normalement livré avec "
       "VexoViewer, dans le sous-dossier « ffmpeg » — réinstallez l'application, ou pointez la "
       "variable VEXO_FFMPEG sur un exécutable ffmpeg."},
      {Lang::En,
       "ffmpeg was not found: video playback needs it. It normally ships with VexoViewer, in the "
       "“ffmpeg” subfolder — reinstall the application, or point the VEXO_FFMPEG variable at an "
       "ffmpeg executable."},
  };
  for (const auto& c : cases) {
    set_language(c.lang);
    for (auto engine : {kv::VideoEngine::GStreamer, kv::VideoEngine::Ffmpeg}) {
      SCOPED_TRACE(::testing::Message() << "engine " << int(engine));
      auto opened = open_video_player(
          clip, 1920, [] {}, engine, 0, ffmpeg_at(std::nullopt));
      ASSERT_FALSE(opened.ok());
      EXPECT_EQ(opened.error(), c.text);
    }
  }
}

TEST(OpenVideoPlayer, AnUnreadableFileNamesItselfAndWhy) {
  const LanguageGuard guard;
  const auto missing = std::filesystem::temp_directory_path() / "vexo-no-such-video.mp4";
  // A file left under this name would make the probe give another result.
  std::filesystem::remove(missing);
  auto probed = kv::probe_video_file(missing);
  ASSERT_TRUE(std::holds_alternative<kv::VideoOpenError>(probed));
  // The reason is read once, before the language changes, so both messages are expected to contain
  // the same text for it.
  const std::string why = kv::video_open_error_text(std::get<kv::VideoOpenError>(probed));
  struct Case {
    Lang lang;
    const char* format;
  } cases[] = {{Lang::Fr, "Vidéo illisible « {} » : {}"}, {Lang::En, "Unreadable video “{}”: {}"}};
  for (const auto& c : cases) {
    set_language(c.lang);
    // The search for ffmpeg gets an answer here so that the opening goes past that check and
    // reaches the probe.
    auto opened = open_video_player(
        missing, 1920, [] {}, std::nullopt, 0, ffmpeg_at(std::filesystem::path("/usr/bin/ffmpeg")));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), fmt::format(fmt::runtime(c.format), missing.string(), why));
  }
}

// What a fake decoding thread saw of its inputs; it answers with one frame set at the start.
struct SeenByDecoder {
  std::string thread_name;
  kv::DecoderConfig config;
  double start_s = -1;
  // Set last by the decoding thread. Waiting on its future makes the plain fields above readable
  // without a lock. A promise gives its future once, so each opening needs its own record.
  std::promise<void> done;
};

// Services that need neither a video file nor an ffmpeg program. The decode function holds a share
// of `seen`, which keeps the record alive for as long as the thread may write to it.
OpeningServices fake_engines(kv::VideoProbe probe, std::shared_ptr<SeenByDecoder> seen) {
  OpeningServices services = ffmpeg_at(std::filesystem::path("/opt/ffmpeg/ffmpeg"));
  services.probe =
      [probe](
          const std::filesystem::path& path) -> std::variant<kv::VideoProbe, kv::VideoOpenError> {
    kv::VideoProbe p = probe;
    // The canned probe takes the path it was asked for, which lets a test check that the path
    // reaches the decoder's configuration.
    p.path = path;
    return p;
  };
  services.decode = [seen](DecodingThreadInputs in, const std::stop_token&) {
    // Linux thread names hold at most 15 bytes and a terminating zero.
    std::array<char, 16> name{};
    pthread_getname_np(pthread_self(), name.data(), name.size());
    seen->thread_name = name.data();
    seen->config = in.config;
    seen->start_s = in.start_s;
    FrameMessage first;
    // The frame set carries the requested start time, so the player can take it as the answer to
    // its opening seek.
    first.frames.emplace_back().time_s = in.start_s;
    in.frames.send(std::move(first));
    in.repaint();
    // Signalled after the send and the repaint, so a test that has waited finds the frame set
    // already sent and the repaint already counted.
    seen->done.set_value();
  };
  return services;
}

// Tracks are numbered from 0. A count of 0 leaves the list empty, and a duration of 0 stands for
// an unknown one.
kv::VideoProbe probe_of(std::uint32_t w, std::uint32_t h, std::size_t tracks, double duration) {
  kv::VideoProbe probe;
  probe.coded_width = w;
  probe.coded_height = h;
  for (std::size_t i = 0; i < tracks; ++i) probe.video_tracks.push_back(i);
  probe.frame_rate = 29.97;
  probe.duration_s = duration;
  return probe;
}

TEST(OpenVideoPlayer, WithoutAnEngineTakesTheProcessChoiceAtEachOpening) {
  const kv::VideoEngine before = video_engine_from_env();
  // Two engines in turn show that the choice is read at each opening; a value kept from the first
  // would fail the second round.
  for (const kv::VideoEngine chosen : {kv::VideoEngine::Ffmpeg, kv::VideoEngine::GStreamer}) {
    SCOPED_TRACE(::testing::Message() << "engine " << int(chosen));
    set_video_engine(chosen);
    auto seen = std::make_shared<SeenByDecoder>();
    auto finished = seen->done.get_future();
    auto opened = open_video_player(
        "/videos/lap.avi", 1920, [] {}, std::nullopt, 0,
        fake_engines(probe_of(640, 480, 1, 60.0), seen));
    ASSERT_TRUE(opened.ok()) << opened.error();
    finished.wait();
    EXPECT_EQ(seen->config.engine, chosen);
  }
  // The choice belongs to the whole process, so it is put back for the tests that follow.
  set_video_engine(before);
}

TEST(OpenVideoPlayer, StartsTheDecodingThreadAndAPlayerWaitingForIt) {
  auto seen = std::make_shared<SeenByDecoder>();
  auto finished = seen->done.get_future();
  // Atomic because the callback runs on the decoding thread. It is declared before `opened`, so it
  // outlives the player whose callback refers to it.
  std::atomic<int> repaints{0};
  const std::filesystem::path clip = "/videos/lap.avi";
  auto opened = open_video_player(
      clip, 1920, [&repaints] { ++repaints; }, kv::VideoEngine::Ffmpeg, 100.0,
      fake_engines(probe_of(3840, 2160, 1, 60.0), seen));
  ASSERT_TRUE(opened.ok()) << opened.error();
  finished.wait();
  EXPECT_EQ(seen->thread_name, "vexoviewer-vide");  // the system keeps 15 bytes
  EXPECT_EQ(seen->config.ffmpeg_path, "/opt/ffmpeg/ffmpeg");
  EXPECT_EQ(seen->config.video_path, clip);
  EXPECT_EQ(seen->config.tracks, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(seen->config.width, 3840u);
  EXPECT_EQ(seen->config.height, 2160u);
  EXPECT_DOUBLE_EQ(seen->config.frame_rate, 29.97);
  EXPECT_TRUE(seen->config.scaled);
  EXPECT_EQ(seen->config.scaled_width, 1920u);
  EXPECT_EQ(seen->config.scaled_height, 1080u);
  EXPECT_EQ(seen->config.engine, kv::VideoEngine::Ffmpeg);
  // Asked past the end, the decoder starts at the last frame, the latest that has a picture.
  const double last_frame = 60.0 - 1.0 / 29.97;
  EXPECT_DOUBLE_EQ(seen->start_s, last_frame);
  EXPECT_EQ(repaints, 1);

  VideoPlayer& p = opened.value();
  EXPECT_FALSE(p.pending_seek);
  // The opening time has already been handed to the thread, so it counts as a seek in flight and
  // nothing is pending.
  EXPECT_EQ(p.inflight_seek, last_frame);
  EXPECT_EQ(p.track_mask, (std::vector<bool>{true}));
  EXPECT_EQ(p.generation, 0u);
  EXPECT_DOUBLE_EQ(p.latency_s, 1.0);
  EXPECT_DOUBLE_EQ(p.duration_s, 60.0);
  EXPECT_TRUE(p.scaled);
  EXPECT_EQ(p.scaled_width, 1920u);
  EXPECT_FALSE(p.proxy_360);
  EXPECT_FALSE(p.eac_layout);
  EXPECT_TRUE(p.decoding_thread);
  EXPECT_FALSE(decoder_status(p.status).error);

  // The thread's first frame set answers the seek in flight.
  video_player_update(p, 60.0);
  // The update moves the frame set sent by the thread into `current` and clears the seek in
  // flight. The time asked, 60.0, lies past the last frame, which is shown all the same.
  ASSERT_TRUE(p.current);
  EXPECT_DOUBLE_EQ(p.current->time_s, last_frame);
  EXPECT_FALSE(p.inflight_seek);
}

// The first two rows have the same picture and differ by extension, which alone decides
// `proxy_360`; both halve 2880 to 1440 to fit 2048. The cube row halves 4096 to 2048, so its
// layout scale is 0.5, and its two tracks give a mask of two entries.
TEST(OpenVideoPlayer, Settles360Layouts) {
  struct Case {
    const char* name;
    kv::VideoProbe probe;
    bool proxy, cube;
    std::uint32_t decoded_width;
    float layout_scale;
    std::size_t mask;
  } cases[] = {
      {"GS010001.LRV", probe_of(2880, 1440, 1, 10), true, false, 1440, 1.0f, 1},
      {"GS010001.MP4", probe_of(2880, 1440, 1, 10), false, false, 1440, 1.0f, 1},
      {"GS010001.360",
       [] {
         auto p = probe_of(4096, 1344, 2, 10);
         p.eac_layout = cube();
         return p;
       }(),
       false, true, 2048, 0.5f, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto seen = std::make_shared<SeenByDecoder>();
    auto finished = seen->done.get_future();
    // A file that is not there: the telemetry thread finds none, and the opening goes on.
    const auto path = std::filesystem::temp_directory_path() / "vexo-absent" / c.name;
    auto opened = open_video_player(
        path, 2048, [] {}, kv::VideoEngine::GStreamer, 0, fake_engines(c.probe, seen));
    ASSERT_TRUE(opened.ok()) << opened.error();
    finished.wait();
    const VideoPlayer& p = opened.value();
    EXPECT_EQ(p.proxy_360, c.proxy);
    EXPECT_EQ(p.eac_layout.has_value(), c.cube);
    EXPECT_FLOAT_EQ(p.layout_scale, c.layout_scale);
    EXPECT_EQ(p.track_mask.size(), c.mask);
    EXPECT_FALSE(p.gravity.valid);
    EXPECT_TRUE(p.timed_entries.empty());
    // The scaled width means something only when `scaled` is set; otherwise the decoder works at
    // the full width.
    EXPECT_EQ(seen->config.scaled ? seen->config.scaled_width : seen->config.width,
              c.decoded_width);
    if (c.cube) EXPECT_EQ(p.eac_layout->side, 672u);
  }
}

// An empty track list must still give a mask with one enabled entry. The start of -3 also shows
// that the seek in flight holds the clamped time, 0.
TEST(OpenVideoPlayer, ATrackCountOfZeroStillMasksOneTrack) {
  auto seen = std::make_shared<SeenByDecoder>();
  auto finished = seen->done.get_future();
  auto opened = open_video_player(
      "/videos/x.avi", 640, [] {}, kv::VideoEngine::Ffmpeg, -3,
      fake_engines(probe_of(640, 480, 0, 0), seen));
  ASSERT_TRUE(opened.ok());
  finished.wait();
  EXPECT_EQ(opened->track_mask, (std::vector<bool>{true}));
  EXPECT_EQ(opened->inflight_seek, 0.0);
}

// Values are stored flat, `components` per sample, while `samples` sets the number of times. The
// two are independent, so a test can announce more samples than the values can fill.
kelo::gpmf::GpmfSeries grav(std::uint64_t components, std::vector<double> values,
                            std::size_t samples) {
  kelo::gpmf::GpmfSeries s;
  s.name = "GRAV";
  s.fourcc = {'G', 'R', 'A', 'V'};
  s.components = components;
  for (std::size_t j = 0; j < samples; ++j) s.times.push_back(0.1 * static_cast<double>(j));
  for (double v : values) s.values.push_back(v);
  return s;
}

// Each sample takes the first three of its components, so {0, 3, 4, 99} gives the direction (0,
// 0.6, 0.8). Five values at three per sample make one whole sample, and the second is dropped. A
// track can keep its samples and still be invalid, as when opposite directions cancel out.
TEST(GravityTrack, AcceptsWholeFiniteSamplesAndAveragesTheirDirections) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    std::uint64_t components;
    std::vector<double> values;
    std::size_t samples;
    std::size_t accepted;
    bool valid;
    std::array<float, 3> mean;
  } cases[] = {
      {"steady gravity", 3, {0, 0, 9.8, 0, 0, 9.7}, 2, 2, true, {0, 0, 1}},
      {"a fourth component is ignored",
       4,
       {0, 3, 4, 99, 0, 6, 8, -99},
       2,
       2,
       true,
       {0, 0.6f, 0.8f}},
      {"a non-finite sample is skipped", 3, {nan, 0, 1, 0, 1, 0}, 2, 1, true, {0, 1, 0}},
      {"samples beyond the stored values", 3, {1, 0, 0, 1, 0}, 2, 1, true, {1, 0, 0}},
      {"two components only", 2, {1, 0, 1, 0}, 2, 0, false, {}},
      {"opposite directions cancel", 3, {0, 0, 1, 0, 0, -1}, 2, 2, false, {}},
      {"vectors too short to count", 3, {0, 0, 0.4, 0.3, 0, 0}, 2, 2, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    kelo::gpmf::GpmfTelemetry telemetry;
    telemetry.series.push_back(grav(c.components, c.values, c.samples));
    const GravityTrack track = gravity_track(telemetry);
    EXPECT_EQ(track.times.size(), c.accepted);
    // Times and vectors are parallel lists, so a skipped sample must be missing from both.
    EXPECT_EQ(track.vectors.size(), c.accepted);
    EXPECT_EQ(track.valid, c.valid);
    // The mean has no expected value when the track is invalid.
    if (c.valid)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(track.mean[i], c.mean[i], 1e-6);
  }
}

TEST(GravityTrack, KeepsTheRecordedVectorsAndTheirTimes) {
  kelo::gpmf::GpmfTelemetry telemetry;
  telemetry.series.push_back(grav(3, {1, 2, 3, 4, 5, 6}, 2));
  const GravityTrack track = gravity_track(telemetry);
  ASSERT_EQ(track.vectors.size(), 2u);
  // The vectors stay as recorded, not reduced to unit length; only the mean is a direction.
  EXPECT_EQ(track.vectors[1], (std::array<float, 3>{4, 5, 6}));
  EXPECT_DOUBLE_EQ(track.times[1], 0.1);
}

TEST(GravityTrack, WithoutAGravityStreamIsEmpty) {
  kelo::gpmf::GpmfTelemetry telemetry;
  auto accl = grav(3, {0, 0, 9.8}, 1);
  // The name is still "GRAV", so this also shows that the stream is chosen by its four-character
  // code.
  accl.fourcc = {'A', 'C', 'C', 'L'};
  telemetry.series.push_back(accl);
  const GravityTrack track = gravity_track(telemetry);
  EXPECT_TRUE(track.times.empty());
  EXPECT_FALSE(track.valid);
}

// The one camera file at hand is a HERO5, older than the gravity stream: its telemetry reads,
// and gives an empty horizon.
TEST(GravityTrack, RealHero5FileHasNoHorizon) {
  const auto telemetry = video_telemetry_thread(std::filesystem::path(VEXO_REALDATA_DIR) /
                                                "gpmf/gpmf-parser_karma.mp4");
  ASSERT_TRUE(telemetry);
  // Finding the accelerometer stream proves that the telemetry was read, so the empty track below
  // comes from the absent gravity stream and not from a failed read.
  EXPECT_TRUE(kelo::gpmf::find_gpmf_stream(*telemetry, {'A', 'C', 'C', 'L'}));
  const GravityTrack track = gravity_track(*telemetry);
  EXPECT_TRUE(track.times.empty());
  EXPECT_FALSE(track.valid);
}

// An unreadable path gives an empty optional, which callers can tell apart from telemetry that was
// read but has no gravity.
TEST(VideoTelemetryThread, AFileWithoutTelemetryGivesNothing) {
  EXPECT_FALSE(video_telemetry_thread(std::filesystem::temp_directory_path() / "vexo-none.mp4"));
}

}  // namespace
}  // namespace vexo
