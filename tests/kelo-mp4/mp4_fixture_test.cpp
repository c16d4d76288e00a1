// MP4 and MOV files written by ffmpeg, checked against what ffprobe says of their streams and
// packets (tests/fixtures/mp4.py) and a real GoPro file.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kelo-mp4/boxes.h"

namespace kelo::mp4 {
namespace {

// Checks the MP4 reader against ffprobe listings and against values written into the tests. The
// parameterised test takes a media file name, reads the tab-separated listing of the same name
// plus ".txt" into a Probe, opens the media file through probe() and compares the two track by
// track, then sample by sample. The plain tests look at handlers, brands, codec configuration and
// user data, which the listing does not hold. Tracks and listed streams are paired by position, so
// their order matters throughout.
struct ProbeStream {
  std::string tag, handler;
  std::uint32_t width = 0, height = 0, timescale = 0;
  std::uint64_t duration = 0, frames = 0;
};
// dts is signed because an edit list puts the first packets before zero.
struct ProbePacket {
  std::uint64_t pos = 0, size = 0;
  std::int64_t dts = 0;
  std::uint64_t duration = 0;
  bool key = false;
};
// Streams stand in the order of their lines, while packets are keyed by the stream number in the
// listing. A stream without packet lines has no key at all, so look it up with count() before
// at().
struct Probe {
  std::vector<ProbeStream> streams;
  std::map<int, std::vector<ProbePacket>> packets;
};

template <class T>
T num(const std::string& s) {
  // from_chars leaves its target alone when no number can be read, so the zero set here is what an
  // empty or non-numeric field yields.
  T v{};
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// A listing that cannot be opened gives an empty Probe, not an error; the stream count check in
// the test then reports it.
Probe read_probe(const std::string& path) {
  Probe p;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::size_t start = 0;
    // Empty fields are kept, so positions stay fixed: "a", tab, tab, "b" gives three fields with
    // the middle one empty.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      f.push_back(line.substr(start, tab - start));
    }
    // The text after the last tab is added even when empty, so f has at least one field and f[0]
    // exists for a blank line too.
    f.push_back(line.substr(start));
    if (f[0] == "stream" && f.size() >= 9) {
      // Fields follow the member order of ProbeStream, not the listing's: the handler name is the
      // last column read, f[8], yet the second member.
      p.streams.push_back({f[2], f[8], num<std::uint32_t>(f[3]), num<std::uint32_t>(f[4]),
                           num<std::uint32_t>(f[5]), num<std::uint64_t>(f[6]),
                           num<std::uint64_t>(f[7])});
    } else if (f[0] == "packet" && f.size() >= 7) {
      p.packets[num<int>(f[1])].push_back({num<std::uint64_t>(f[2]), num<std::uint64_t>(f[3]),
                                           num<std::int64_t>(f[4]), num<std::uint64_t>(f[5]),
                                           f[6] == "1"});
    }
  }
  return p;
}

// ADD_FAILURE and EXPECT are used because the ASSERT macros need a function returning void. After
// a failed open or parse std::get throws, so no test goes on with an empty Mp4Info.
Mp4Info probe(const std::string& path) {
  auto reader = FileReader::open(path);
  EXPECT_TRUE(std::holds_alternative<FileReader>(reader)) << path;
  auto info = probe_mp4_file(std::move(std::get<FileReader>(reader)));
  if (auto* e = std::get_if<Mp4Error>(&info)) ADD_FAILURE() << mp4_error_text(*e);
  return std::move(std::get<Mp4Info>(info));
}

// The parameter is a bare file name. The instantiation puts the prefix "Files/" before this
// suite's name, which keeps it apart from the plain TEST of the same name below.
class FfmpegFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(FfmpegFiles, TracksAndSamplesMatchFfprobe) {
  const std::string path = std::string(VEXO_FIXTURES_DIR "/mp4/") + GetParam();
  const Probe expected = read_probe(path + ".txt");
  const Mp4Info info = probe(path);
  // Must be fatal: the loop indexes expected.streams by track number.
  ASSERT_EQ(info.tracks.size(), expected.streams.size());
  for (std::size_t i = 0; i < info.tracks.size(); ++i) {
    SCOPED_TRACE(i);
    const Mp4Track& t = info.tracks[i];
    const ProbeStream& s = expected.streams[i];
    EXPECT_EQ(format_fourcc(t.codec), s.tag);
    EXPECT_EQ(t.width, s.width);
    EXPECT_EQ(t.height, s.height);
    EXPECT_EQ(t.timescale, s.timescale);
    // ffprobe's duration_ts is the edited presentation length, not the media header's.
    EXPECT_EQ(t.samples.size(), s.frames);
    EXPECT_EQ(t.handler_name, s.handler);
    // ffprobe's dts of a moov-indexed track start at minus the edit list's media time.
    const auto& packets = expected.packets.count(static_cast<int>(i))
                              ? expected.packets.at(static_cast<int>(i))
                              : std::vector<ProbePacket>{};
    if (s.frames == 0) continue;  // fragmented: ffprobe's packets come from the fragments
    ASSERT_EQ(packets.size(), t.samples.size());
    // Timecode tracks are left out of the edit list comparison; their samples are still compared
    // below.
    if (!std::holds_alternative<HandlerTimecode>(t.handler)) {
      // A first dts of -1024, for example, asks for an edit media time of 1024.
      EXPECT_EQ(t.edit_media_time, -packets[0].dts);
    }
    for (std::size_t k = 0; k < packets.size(); ++k) {
      const Mp4Sample& m = t.samples[k];
      ASSERT_EQ(m.offset, packets[k].pos) << k;
      ASSERT_EQ(m.size, packets[k].size) << k;
      // decode_time counts from the track's first sample, so the listing is shifted to start at
      // zero: dts -1024 and -512 become 0 and 512.
      ASSERT_EQ(static_cast<std::int64_t>(m.decode_time), packets[k].dts - packets[0].dts) << k;
      ASSERT_EQ(m.duration, packets[k].duration) << k;
      ASSERT_EQ(m.is_sync, packets[k].key) << k;
      ASSERT_EQ(m.index, k);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FfmpegFiles,
                         ::testing::Values("plain.mp4", "faststart.mp4", "editlist.mp4",
                                           "timecode.mov", "two_video.mp4", "hevc.mp4",
                                           "fragmented.mp4"));

TEST(FfmpegFiles, HandlersBrandsAndCodecConfig) {
  const Mp4Info mp4 = probe(VEXO_FIXTURES_DIR "/mp4/plain.mp4");
  EXPECT_EQ(format_fourcc(mp4.major_brand), "isom");
  ASSERT_EQ(mp4.tracks.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<HandlerVideo>(mp4.tracks[0].handler));
  EXPECT_TRUE(std::holds_alternative<HandlerSound>(mp4.tracks[1].handler));
  ASSERT_TRUE(mp4.tracks[0].codec_config.has_value());
  EXPECT_EQ((*mp4.tracks[0].codec_config)[0], 1);       // avcC configurationVersion
  ASSERT_TRUE(mp4.tracks[1].codec_config.has_value());  // esds
  EXPECT_EQ(mp4.timescale, 1000u);

  const Mp4Info mov = probe(VEXO_FIXTURES_DIR "/mp4/timecode.mov");
  // Brands are four characters padded with spaces, and the padding must survive formatting.
  EXPECT_EQ(format_fourcc(mov.major_brand), "qt  ");
  EXPECT_TRUE(std::holds_alternative<HandlerTimecode>(mov.tracks[1].handler));

  const Mp4Info hevc = probe(VEXO_FIXTURES_DIR "/mp4/hevc.mp4");
  ASSERT_TRUE(hevc.tracks[0].codec_config.has_value());  // hvcC
}

TEST(RealFiles, GoproKarmaTracks) {
  // Expected values from: ffprobe -show_streams gpmf-parser_karma.mp4, exiftool
  // gpmf-parser_karma.mp4
  const Mp4Info info = probe(VEXO_REALDATA_DIR "/gpmf/gpmf-parser_karma.mp4");
  ASSERT_EQ(info.tracks.size(), 5u);
  // The three arrays run in track order, so entry i of each describes the same track.
  const char* tags[] = {"avc1", "mp4a", "tmcd", "gpmd", "fdsc"};
  // The handler names are QuickTime counted strings (a length byte 9, which ffprobe shows as a
  // tab).
  const char* handlers[] = {"GoPro AVC", "GoPro AAC", "GoPro TCD", "GoPro MET", "GoPro SOS"};
  const std::size_t frames[] = {362, 566, 1, 13, 943};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(format_fourcc(info.tracks[i].codec), tags[i]);
    EXPECT_EQ(info.tracks[i].samples.size(), frames[i]);
    EXPECT_EQ(info.tracks[i].handler_name, handlers[i]);
  }
  EXPECT_EQ(info.tracks[0].width, 854u);
  EXPECT_EQ(info.tracks[0].height, 480u);
  EXPECT_EQ(info.tracks[3].timescale, 1000u);
  // A decode time marks where a sample starts, so the last of 13 has 12 before it: 12 × 1001 =
  // 12012.
  EXPECT_EQ(info.tracks[3].samples.back().decode_time, 12012u);  // 13 payloads of 1001 ms
  EXPECT_TRUE(std::holds_alternative<HandlerMetadata>(info.tracks[3].handler));
  ASSERT_TRUE(info.user_data.firmware.has_value());
  EXPECT_EQ(*info.user_data.firmware, "HD5.02.02.00.00");
  // This HERO5 firmware writes no GPMF block in its user data; its other boxes are kept.
  EXPECT_FALSE(info.user_data.gpmf.has_value());
  ASSERT_EQ(info.user_data.other_boxes.size(), 7u);
  EXPECT_EQ(format_fourcc(info.user_data.other_boxes[0].first), "CAME");
}

}  // namespace
}  // namespace kelo::mp4
