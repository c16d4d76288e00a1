#include "video_player/open_video.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <variant>

#include "i18n/i18n.h"

namespace vexo {
namespace {

namespace kv = kelo::video;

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
    if (c.scaled) {
      EXPECT_EQ(got.width, c.sw);
      EXPECT_EQ(got.height, c.sh);
    }
  }
}

kv::EacLayout cube(std::uint32_t first_face_x = 32) {
  kv::EacLayout layout;
  layout.frame_width = 4096;
  layout.frame_height = 1344;
  layout.face_side = 1344;
  layout.face_step = 1344;
  layout.first_face_x = first_face_x;
  for (std::uint8_t i = 0; i < 6; ++i) {
    layout.faces[i].face = i;
    layout.faces[i].track = i / 3;
    layout.faces[i].column = i % 3;
  }
  return layout;
}

TEST(ChooseDecodedSize, CubeLayoutsShrinkWithTheirFaces) {
  struct Case {
    std::uint32_t first_face_x, max_width;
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
                 << "first face " << c.first_face_x << " within " << c.max_width);
    const kv::EacLayout probed = cube(c.first_face_x);
    const DecodedSize size = choose_decoded_size(4096, 1344, probed, c.max_width);
    const CubeLayoutChoice got = reduce_cube_layout(probed, size);
    EXPECT_EQ(got.size.scaled, c.scaled);
    if (c.scaled) {
      EXPECT_EQ(got.size.width, c.sw);
      EXPECT_EQ(got.size.height, c.sh);
    }
    EXPECT_EQ(got.layout.frame_width, c.sw);
    EXPECT_EQ(got.layout.frame_height, c.sh);
    EXPECT_EQ(got.layout.face_side, c.side);
    EXPECT_EQ(got.layout.face_step, c.step);
    EXPECT_EQ(got.layout.first_face_x, c.first);
    EXPECT_FLOAT_EQ(got.layout_scale, c.scale);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(got.layout.faces[i].face, i);
  }
}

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
    probe.video_tracks.assign(c.tracks, 0);
    if (c.cube) probe.eac_layout = cube();
    EXPECT_EQ(is_360_proxy(probe, std::filesystem::path("/videos") / c.name), c.proxy);
  }
}

TEST(OpeningStartTime, ClampedToAKnownDuration) {
  struct Case {
    double start, duration, expected;
  } cases[] = {{-3, 60, 0}, {100, 60, 60}, {12.5, 60, 12.5}, {-3, 0, 0}, {100, 0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " in " << c.duration);
    EXPECT_DOUBLE_EQ(opening_start_time(c.start, c.duration), c.expected);
  }
}

// Restores the language a test changed.
struct LanguageGuard {
  Lang saved = current_language();
  ~LanguageGuard() { set_language(saved); }
};

OpeningServices ffmpeg_at(std::optional<std::filesystem::path> path) {
  OpeningServices services;
  services.find_ffmpeg = [path] { return path; };
  return services;
}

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
  std::filesystem::remove(missing);
  auto probed = kv::probe_video_file(missing);
  ASSERT_TRUE(std::holds_alternative<kv::VideoOpenError>(probed));
  const std::string why = kv::video_open_error_text(std::get<kv::VideoOpenError>(probed));
  struct Case {
    Lang lang;
    const char* format;
  } cases[] = {{Lang::Fr, "Vidéo illisible « {} » : {}"}, {Lang::En, "Unreadable video “{}”: {}"}};
  for (const auto& c : cases) {
    set_language(c.lang);
    auto opened = open_video_player(
        missing, 1920, [] {}, std::nullopt, 0, ffmpeg_at(std::filesystem::path("/usr/bin/ffmpeg")));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), fmt::format(fmt::runtime(c.format), missing.string(), why));
  }
}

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
    EXPECT_EQ(track.vectors.size(), c.accepted);
    EXPECT_EQ(track.valid, c.valid);
    if (c.valid)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(track.mean[i], c.mean[i], 1e-6);
  }
}

TEST(GravityTrack, KeepsTheRecordedVectorsAndTheirTimes) {
  kelo::gpmf::GpmfTelemetry telemetry;
  telemetry.series.push_back(grav(3, {1, 2, 3, 4, 5, 6}, 2));
  const GravityTrack track = gravity_track(telemetry);
  ASSERT_EQ(track.vectors.size(), 2u);
  EXPECT_EQ(track.vectors[1], (std::array<float, 3>{4, 5, 6}));
  EXPECT_DOUBLE_EQ(track.times[1], 0.1);
}

TEST(GravityTrack, WithoutAGravityStreamIsEmpty) {
  kelo::gpmf::GpmfTelemetry telemetry;
  auto accl = grav(3, {0, 0, 9.8}, 1);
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
  EXPECT_TRUE(kelo::gpmf::find_gpmf_stream(*telemetry, {'A', 'C', 'C', 'L'}));
  const GravityTrack track = gravity_track(*telemetry);
  EXPECT_TRUE(track.times.empty());
  EXPECT_FALSE(track.valid);
}

TEST(VideoTelemetryThread, AFileWithoutTelemetryGivesNothing) {
  EXPECT_FALSE(video_telemetry_thread(std::filesystem::temp_directory_path() / "vexo-none.mp4"));
}

}  // namespace
}  // namespace vexo
