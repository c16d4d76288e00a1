// The probe of real and generated video files, checked against what ffprobe and GStreamer's
// discoverer say of them when the test runs; the two-track cube-map recognition on copies of
// a two-track file given GoPro-style user data (tests/fixtures/mp4.py); the error texts.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "kelo-video/lib.h"
#include "kelo-video/tool_output.h"
#include "testing/temp_dir.h"

namespace kelo::video {
namespace {

using testing::shell_quoted;
using testing::tool_output;

const std::string kClips = VEXO_FIXTURES_DIR "/video_clips/";
const std::string kMp4 = VEXO_FIXTURES_DIR "/mp4/";
const std::string kKarma = VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4";

VideoProbe probed(const std::string& path) {
  auto r = probe_video_file(path);
  if (auto* e = std::get_if<VideoOpenError>(&r)) {
    ADD_FAILURE() << path << ": " << video_open_error_text(*e);
    return {};
  }
  return std::get<VideoProbe>(std::move(r));
}

std::string probe_error(const std::filesystem::path& path) {
  auto r = probe_video_file(path);
  if (auto* e = std::get_if<VideoOpenError>(&r)) return video_open_error_text(*e);
  return "(no error)";
}

double fraction(const std::string& s) {
  const auto slash = s.find('/');
  if (slash == std::string::npos) return std::stod(s);
  const double den = std::stod(s.substr(slash + 1));
  return den == 0 ? 0 : std::stod(s.substr(0, slash)) / den;
}

// The first video stream as ffprobe sees it: its index (ffprobe numbers streams in the
// file's track order), size, duration from the media header and mean rate.
struct FfprobeVideo {
  std::uint64_t index = 0;
  std::uint32_t width = 0, height = 0;
  double duration_s = 0, frame_rate = 0;
};

std::optional<FfprobeVideo> ffprobe_first_video(const std::string& path) {
  const std::string out = tool_output(
      "ffprobe -v error -select_streams v -show_entries "
      "stream=index,width,height,time_base,duration_ts,avg_frame_rate -of csv=p=0 " +
      shell_quoted(path));
  std::istringstream lines(out);
  std::string line;
  if (!std::getline(lines, line)) return std::nullopt;
  std::vector<std::string> f;
  std::istringstream fields(line);
  for (std::string s; std::getline(fields, s, ',');) f.push_back(s);
  if (f.size() < 6) return std::nullopt;
  FfprobeVideo v;
  v.index = std::stoull(f[0]);
  v.width = static_cast<std::uint32_t>(std::stoul(f[1]));
  v.height = static_cast<std::uint32_t>(std::stoul(f[2]));
  v.frame_rate = fraction(f[3]);
  v.duration_s = fraction(f[4]) * std::stod(f[5]);
  return v;
}

// Size of the first video stream and the container's duration, as the discoverer prints them.
struct Discovered {
  std::uint32_t width = 0, height = 0;
  double duration_s = 0;
};

std::optional<Discovered> gst_discovered(const std::string& path) {
  const std::string out = tool_output("gst-discoverer-1.0 " + shell_quoted(path) + " 2>&1");
  std::smatch m;
  Discovered d;
  if (!std::regex_search(out, m, std::regex(R"(Duration: (\d+):(\d+):([\d.]+))"))) {
    return std::nullopt;
  }
  d.duration_s = std::stod(m[1]) * 3600 + std::stod(m[2]) * 60 + std::stod(m[3]);
  const auto video = out.find("video #");
  if (video == std::string::npos) return std::nullopt;
  const std::string tail = out.substr(video);
  if (!std::regex_search(tail, m, std::regex(R"(Width: (\d+)\s+Height: (\d+))"))) {
    return std::nullopt;
  }
  d.width = static_cast<std::uint32_t>(std::stoul(m[1]));
  d.height = static_cast<std::uint32_t>(std::stoul(m[2]));
  return d;
}

class ProbeAgainstTools : public ::testing::TestWithParam<std::string> {};

TEST_P(ProbeAgainstTools, SizeRateDurationAndTrack) {
  const std::string& path = GetParam();
  const std::optional<FfprobeVideo> ff = ffprobe_first_video(path);
  ASSERT_TRUE(ff) << "ffprobe found no video stream in " << path;
  const VideoProbe p = probed(path);
  EXPECT_EQ(p.path, path);
  ASSERT_EQ(p.video_tracks.size(), 1u);
  EXPECT_EQ(p.video_tracks[0], ff->index);
  EXPECT_FALSE(p.eac_layout);
  EXPECT_EQ(p.coded_width, ff->width);
  EXPECT_EQ(p.coded_height, ff->height);
  EXPECT_NEAR(p.duration_s, ff->duration_s, 1e-6);
  EXPECT_NEAR(p.frame_rate, ff->frame_rate, 1e-6);

  const std::optional<Discovered> gst = gst_discovered(path);
  ASSERT_TRUE(gst) << "gst-discoverer-1.0 found no video stream in " << path;
  EXPECT_EQ(p.coded_width, gst->width);
  EXPECT_EQ(p.coded_height, gst->height);
  // The discoverer gives the longest stream's length: the video's, or longer by the sound's.
  EXPECT_LE(p.duration_s, gst->duration_s + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Clips, ProbeAgainstTools,
                         ::testing::Values(kClips + "h264.mp4", kClips + "h264_faststart.mp4",
                                           kClips + "hevc.mp4", kClips + "h264_bframes.mp4",
                                           kClips + "vfr.mp4", kClips + "rotated.mp4",
                                           kClips + "two_tracks.mp4", kClips + "odd_mpeg4.mp4",
                                           kMp4 + "plain.mp4",
                                           kMp4 + "sound_first.mp4", kMp4 + "timecode.mov",
                                           kMp4 + "two_video.mp4", kKarma));

TEST(VideoProbe, RealGoproFileKeepsItsOneVideoTrack) {
  // Besides its video, the file holds sound, timecode and two metadata tracks.
  const VideoProbe p = probed(kKarma);
  EXPECT_EQ(p.video_tracks, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(p.coded_width, 854u);
  EXPECT_EQ(p.coded_height, 480u);
  EXPECT_NEAR(p.frame_rate, 30000.0 / 1001, 1e-3);
}

TEST(VideoProbe, TrackWithoutDurationPlaysAtThirtyFrames) {
  // A fragmented file's movie box declares empty tracks of duration 0.
  const VideoProbe p = probed(kMp4 + "fragmented.mp4");
  EXPECT_EQ(p.duration_s, 0.0);
  EXPECT_EQ(p.frame_rate, 30.0);
  EXPECT_EQ(p.coded_width, 160u);
}

TEST(VideoTrackTiming, RateFromSamplesAndDuration) {
  struct Case {
    std::uint32_t timescale;
    std::uint64_t duration;
    std::size_t samples;
    double rate, seconds;
  };
  const Case cases[] = {
      {15360, 46080, 90, 30.0, 3.0},
      {90000, 1087086, 362, 362 / (1087086 / 90000.0), 1087086 / 90000.0},
      {15360, 0, 90, 30.0, 0.0},  // duration 0: the default rate
      {0, 46080, 90, 30.0, 0.0},  // no time scale: unknown duration
      {1000, 5000, 0, 0.0, 5.0},  // samples in fragments only
  };
  for (const Case& c : cases) {
    kelo::mp4::Mp4Track t;
    t.timescale = c.timescale;
    t.duration = c.duration;
    t.samples.resize(c.samples);
    const VideoTiming timing = video_track_timing(t);
    EXPECT_DOUBLE_EQ(timing.frame_rate, c.rate) << c.timescale << " " << c.duration;
    EXPECT_DOUBLE_EQ(timing.duration_s, c.seconds) << c.timescale << " " << c.duration;
  }
}

struct EacFileCase {
  const char* file;
  std::vector<std::uint64_t> tracks;
  std::optional<std::uint32_t> side;
  std::uint32_t start = 0;
};

TEST(VideoProbe, TwoTrackCubeMapNeedsEqualTracksAndAProjectionThatFits) {
  const EacFileCase cases[] = {
      {"eac_pair.mp4", {0, 1}, 1344, 32},
      {"eac_no_gpmf.mp4", {0}, std::nullopt},
      {"eac_no_projection.mp4", {0}, std::nullopt},
      {"eac_border_too_wide.mp4", {0}, std::nullopt},
      {"eac_zero_face.mp4", {0}, std::nullopt},
      {"eac_odd_border.mp4", {0}, std::nullopt},
      {"eac_wrapping_border.mp4", {0}, std::nullopt},
      {"eac_unequal_tracks.mp4", {0}, std::nullopt},
      {"eac_one_track.mp4", {0}, std::nullopt},
  };
  for (const EacFileCase& c : cases) {
    SCOPED_TRACE(c.file);
    const VideoProbe p = probed(kMp4 + c.file);
    EXPECT_EQ(p.video_tracks, c.tracks);
    ASSERT_EQ(p.eac_layout.has_value(), c.side.has_value());
    if (!p.eac_layout) continue;
    EXPECT_EQ(p.eac_layout->side, *c.side);
    EXPECT_EQ(p.eac_layout->step, *c.side);
    EXPECT_EQ(p.eac_layout->start, c.start);
    EXPECT_EQ(p.eac_layout->frame_width, 4096u);
    EXPECT_EQ(p.eac_layout->frame_height, 1344u);
    EXPECT_EQ(p.eac_layout->faces[4].track, 1u);
  }
}

TEST(VideoProbe, UnreadableFilesGiveTheReadersText) {
  vexo::TempDir dir("video_probe");
  { std::ofstream(dir / "notes.txt") << "not a video at all, just some words\n"; }
  { std::ofstream(dir / "empty.mp4"); }
  std::filesystem::create_directory(dir / "folder.mp4");
  struct Case {
    std::filesystem::path path;
    const char* text;  // a regular expression
  };
  const Case cases[] = {
      {kClips + "audio_only.mp4", "no video track at index 0"},
      // Another format's first bytes read as a box size beyond the file.
      {kClips + "clip.avi", "box '.*' at offset 0 declares invalid size 1380533830"},
      {dir / "notes.txt", "box 'a vi' at offset 0 declares invalid size 1852797984"},
      {dir / "empty.mp4", "not an MP4/MOV file"},
      {dir / "missing.mp4", "I/O error: No such file or directory"},
      {dir / "folder.mp4", "I/O error: .+"},
  };
  for (const Case& c : cases) {
    const std::string text = probe_error(c.path);
    EXPECT_TRUE(std::regex_match(text, std::regex(c.text))) << c.path << ": " << text;
  }
}

TEST(VideoProbe, FileCutInItsMediaDataStillProbes) {
  // Only the boxes before the cut are read, and ffprobe, like the probe, takes the file for
  // its full length: its decoder stops where the pictures stop.
  const std::string path = kClips + "truncated.mp4";
  const std::optional<FfprobeVideo> ff = ffprobe_first_video(path);
  ASSERT_TRUE(ff);
  const VideoProbe p = probed(path);
  EXPECT_EQ(p.video_tracks, (std::vector<std::uint64_t>{0}));
  EXPECT_NEAR(p.duration_s, ff->duration_s, 1e-6);
}

TEST(VideoOpenErrorText, EachForm) {
  EXPECT_EQ(video_open_error_text(FfmpegFailed{"exit 1"}), "ffmpeg failed: exit 1");
  EXPECT_EQ(video_open_error_text(NoVideoTrack{3}), "no video track at index 3");
  EXPECT_EQ(video_open_error_text(kelo::mp4::Mp4Error{kelo::mp4::err::NoMoov{}}),
            "no 'moov' box found");
}

}  // namespace
}  // namespace kelo::video
