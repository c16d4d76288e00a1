/*
 * Writes MP4 files from pictures that ffmpeg has encoded, then reads them back with outside tools
 * to check times, sync marks, boxes and decoded pictures. The H.264 stream is made once, cut into
 * NAL units, grouped into pictures and turned into length-prefixed samples that the tests share.
 * The fixture gives each test its own folder and a writer with one track. A file is complete only
 * after `finish` or after the writer is destroyed, so most tests keep the writer in an inner block
 * and read the file after it. Other tests make writes fail through a file-size limit, or misuse
 * the writer, and check what is left in the folder.
 */
#include "recorder/mp4_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/child_process.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kFfmpeg = "/usr/bin/ffmpeg";
const fs::path kFfprobe = "/usr/bin/ffprobe";

struct ToolRun {
  // Stays -1, with empty output, when the program could not be started.
  int status = -1;
  std::string out;
};

ToolRun run_tool(const fs::path& program, const std::vector<std::string>& args) {
  // Only stdout is captured, so that messages on stderr cannot mix with the data that is parsed or
  // compared.
  auto child =
      spawn_child(program, args, ChildPipes{.capture_stdout = true, .capture_stderr = false});
  if (!child) return {};
  ToolRun run;
  // The pipe is drained before the wait: a child with more output than the pipe holds would block
  // on writing and never exit.
  run.out = read_to_end(child->take_stdout());
  run.status = child->wait();
  return run;
}

Bytes read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_text(const fs::path& path, const std::string& text) {
  // The temporary stream truncates an existing file and is closed at the end of the statement, so
  // the text is on file when the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
  const auto bytes = read_all(path);
  return std::string(bytes.begin(), bytes.end());
}

// The body of a box (after its version and flags) as `exiftool -v3` dumps it in hex.
Bytes exiftool_box(const fs::path& file, const std::string& type) {
  const auto run = run_tool("/usr/bin/exiftool", {"-v3", file.string()});
  const auto tag = run.out.find("- Tag '" + type + "'");
  Bytes bytes;
  // No such tag in the dump, or no dump at all, gives an empty body.
  if (tag == std::string::npos) return bytes;
  std::size_t line = run.out.find('\n', tag) + 1;
  while (line < run.out.size()) {
    const auto end = run.out.find('\n', line);
    const auto text = run.out.substr(line, end - line);
    const auto colon = text.find(": ");
    // A dump line has an offset, a colon, the hex digits and the characters in brackets; the first
    // line of another form, or the next tag, ends the box.
    if (colon == std::string::npos || text.find('[') == std::string::npos ||
        text.find("Tag") != std::string::npos) {
      break;
    }
    const auto hex = text.substr(colon + 2, text.rfind('[') - colon - 2);
    // Each byte takes three characters, two digits and a space, so "00 01 2C " gives 0, 1 and 44.
    // A blank where a digit should stand ends a short line.
    for (std::size_t i = 0; i + 2 <= hex.size() && hex[i] != ' '; i += 3) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    line = end + 1;
  }
  return bytes;
}

// Big-endian 32-bit words of a box body.
std::vector<std::uint32_t> words(const Bytes& body) {
  // For the boxes read here the first word holds the version and flags, 0 in the expected lists,
  // and the entry count follows. The bytes 00 00 01 2C give 300; one to three bytes left at the
  // end are dropped.
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + 4 <= body.size(); i += 4) {
    out.push_back(std::uint32_t{body[i]} << 24 | std::uint32_t{body[i + 1]} << 16 |
                  std::uint32_t{body[i + 2]} << 8 | body[i + 3]);
  }
  return out;
}

int nal_type(const Bytes& nal) {
  // The type is the low five bits of the first byte: 0x67 gives 7. An empty unit gives -1, which
  // equals none of the types compared below.
  return nal.empty() ? -1 : nal[0] & 0x1F;
}

// NAL units of an Annex B stream, cut at 3- and 4-byte start codes.
std::vector<Bytes> annexb_units(const Bytes& stream) {
  // For example 00 00 00 01 67 00 00 01 68 has codes at 0 and 5 and gives the two units {67} and
  // {68}.
  std::vector<Bytes> units;
  std::size_t begin = 0;
  bool started = false;
  std::size_t i = 0;
  while (i + 3 <= stream.size()) {
    std::size_t code = 0;
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) code = 3;
    // The longer code is looked for at the same position, so its first zero counts as part of the
    // code; otherwise the scan would match one byte later and leave that zero at the end of the
    // unit before.
    if (i + 4 <= stream.size() && stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 0 &&
        stream[i + 3] == 1) {
      code = 4;
    }
    if (code == 0) {
      ++i;
      continue;
    }
    // Bytes before the first start code belong to no unit, and two codes in a row give no empty
    // one.
    if (started && i > begin) units.emplace_back(stream.begin() + begin, stream.begin() + i);
    started = true;
    i += code;
    begin = i;
  }
  // The last unit has no code after it and runs to the end of the stream.
  if (started && begin < stream.size()) units.emplace_back(stream.begin() + begin, stream.end());
  return units;
}

struct AccessUnit {
  std::vector<Bytes> nals;
  // Set once a coded slice is in the unit; until then parameter sets and other leading units
  // gather with the slice that follows them.
  bool has_slice = false;
};

// Groups NAL units into pictures: a slice starting at macroblock 0, or a non-slice unit
// after a slice, begins the next picture.
std::vector<AccessUnit> group_access_units(const std::vector<Bytes>& nals) {
  // Starts with one empty picture so that `back()` is valid from the first unit on. Empty input
  // therefore returns one empty picture, which `encoded_video` drops because it has no data.
  std::vector<AccessUnit> units(1);
  for (const auto& nal : nals) {
    const int type = nal_type(nal);
    const bool slice = type == 1 || type == 5;
    // The slice header begins with the number of its first macroblock in Exp-Golomb code, where 0
    // is the single bit 1. A set top bit after the NAL header thus means macroblock 0; the later
    // slices of a picture have it clear.
    const bool first_slice = slice && nal.size() > 1 && (nal[1] & 0x80) != 0;
    // SPS, PPS, IDR slice, slice at macroblock 0 gives two pictures: the first three units stay
    // together because no slice came before the IDR one, and the last opens a new picture.
    if (units.back().has_slice && (first_slice || !slice)) units.emplace_back();
    units.back().nals.push_back(nal);
    units.back().has_slice |= slice;
  }
  return units;
}

struct EncodedVideo {
  Bytes annexb;
  Mp4VideoTrack track;
  // Runs parallel to `sync`: the same index means the same picture in both.
  std::vector<Bytes> sample_data;  // length-prefixed NAL units per picture
  std::vector<bool> sync;
};

// 90 pictures of 640x480 at 30 per second, encoded by ffmpeg the way the recorder's encoder
// makes them: 4:2:0, no B pictures.
const EncodedVideo& encoded_video() {
  // A function-local static, so ffmpeg runs once per process, on first use, and the returned
  // reference stays valid for the samples that point into it.
  static const EncodedVideo video = [] {
    EncodedVideo v;
    const auto run =
        run_tool(kFfmpeg, {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=30",
                           "-frames:v", "90", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "0",
                           "-bsf:v", "h264_mp4toannexb", "-f", "h264", "-"});
    v.annexb.assign(run.out.begin(), run.out.end());
    v.track.width = 640;
    v.track.height = 480;
    // With 30 ticks per second one picture lasts exactly one tick, so the starts and durations in
    // the tests are also picture counts.
    v.track.timescale = 30;
    for (const auto& au : group_access_units(annexb_units(v.annexb))) {
      Bytes data;
      bool sync = false;
      for (const auto& nal : au.nals) {
        const int type = nal_type(nal);
        if (type == 7 && v.track.sps.empty()) v.track.sps = nal;
        if (type == 8 && v.track.pps.empty()) v.track.pps = nal;
        // Parameter sets go into the track description and access unit delimiters are left out;
        // the other units stay in the sample.
        if (type == 7 || type == 8 || type == 9) continue;
        sync |= type == 5;
        const auto n = static_cast<std::uint32_t>(nal.size());
        // The length goes in as four bytes, highest first: 300 becomes 00 00 01 2C. It takes the
        // place of the start code.
        for (int shift = 24; shift >= 0; shift -= 8)
          data.push_back(static_cast<std::uint8_t>(n >> shift));
        data.insert(data.end(), nal.begin(), nal.end());
      }
      // A group with nothing but parameter sets or delimiters is no picture; skipping it in both
      // lists keeps their indexes in step.
      if (!data.empty()) {
        v.sample_data.push_back(std::move(data));
        v.sync.push_back(sync);
      }
    }
    return v;
  }();
  return video;
}

// Gives each test an empty folder with a target path in it, and helpers that write samples through
// the writer and read the result through the tools.
class Mp4WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip comes before `dir_` is set, which is why `TearDown` checks for an empty path.
    if (!fs::exists(kFfmpeg) || !fs::exists(kFfprobe)) GTEST_SKIP() << "ffmpeg is not installed";
    // The tests index pictures up to 89; a failed ffmpeg run gives no samples and stops here.
    ASSERT_EQ(encoded_video().sample_data.size(), 90u);
    // Process id and test name keep tests that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() /
           ("vexo-mp4-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "lap.mp4";
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The writer is returned by value, so the caller's scope decides when it is destroyed and
  // thereby when an unfinished file is closed. The movie timescale is 1000, apart from the track's
  // 30.
  Mp4Writer started() {
    auto writer = Mp4Writer::start(path_, Mp4FileType{}, 1000);
    EXPECT_TRUE(writer.ok()) << (writer.ok() ? "" : writer.error());
    auto track = writer->add_track(encoded_video().track);
    EXPECT_TRUE(track.ok());
    // `write` addresses the track by this number.
    EXPECT_EQ(*track, 1u);
    return std::move(writer).value();
  }

  // Picture and start time are separate arguments, so that a test can leave gaps between samples;
  // the duration passed is one tick in each case.
  Result<void> write(Mp4Writer& writer, std::size_t index, std::uint64_t start) {
    const auto& v = encoded_video();
    return writer.write_sample(
        1, Mp4Sample{
               .start = start, .duration = 1, .sync = v.sync[index], .data = v.sample_data[index]});
  }

  void write_first(Mp4Writer& writer, std::size_t count) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(write(writer, i, i).ok());
  }

  // "pts,flags" per packet, as ffprobe reads the file.
  std::vector<std::string> packets() const {
    // The duration is asked for too, so a line reads "9,3,__": start 9, three ticks, not a sync
    // sample.
    const auto run = run_tool(kFfprobe, {"-v", "error", "-select_streams", "v", "-show_entries",
                                         "packet=pts,duration,flags", "-of", "csv=p=0", path_});
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < run.out.size()) {
      const auto end = run.out.find('\n', at);
      lines.push_back(run.out.substr(at, end - at));
      // A last line without a newline ends the loop instead of wrapping the position round.
      at = end == std::string::npos ? run.out.size() : end + 1;
    }
    return lines;
  }

  std::string probe(const std::string& entries) const {
    return run_tool(kFfprobe,
                    {"-v", "error", "-show_entries", entries, "-of", "default=nw=1", path_})
        .out;
  }

  // Decoded pictures as raw 4:2:0 frames, one after the other, whatever their times.
  static std::string decode(const fs::path& input, const std::string& format) {
    std::vector<std::string> args = {"-v", "error"};
    // A raw stream is read as the named format; an empty name lets ffmpeg detect the container.
    if (!format.empty()) args.insert(args.end(), {"-f", format});
    args.insert(args.end(), {"-i", input.string(), "-fps_mode", "passthrough", "-f", "rawvideo",
                             "-pix_fmt", "yuv420p", "-"});
    return run_tool(kFfmpeg, args).out;
  }

  std::vector<fs::path> folder() const {
    std::vector<fs::path> names;
    // Directory order is unspecified, so the tests compare names only when one or none is
    // expected, and otherwise the count.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }

  fs::path dir_;
  fs::path path_;
};

TEST_F(Mp4WriterTest, WholeRecordingReadsBackAsWritten) {
  {
    auto writer = started();
    write_first(writer, 90);
    EXPECT_EQ(writer.samples_written(), 90u);
    ASSERT_TRUE(writer.finish().ok());
  }
  // The temporary must be gone once the writer has finished.
  EXPECT_EQ(folder(), std::vector<fs::path>{"lap.mp4"});

  const auto p = packets();
  ASSERT_EQ(p.size(), 90u);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const std::string flags = encoded_video().sync[i] ? "K" : "_";
    EXPECT_EQ(p[i], std::to_string(i) + ",1," + flags + "_") << "packet " << i;
  }
  // The loop compares with the marks taken from the stream; this also requires the first picture
  // to be a sync sample whatever those marks say.
  EXPECT_EQ(p[0].substr(0, 5), "0,1,K");

  // 90 pictures of one tick at 30 ticks per second make the 3 seconds.
  EXPECT_EQ(probe("stream=codec_name,width,height,time_base,nb_frames:format=duration:format_tags="
                  "major_brand,minor_version,compatible_brands"),
            "codec_name=h264\nwidth=640\nheight=480\ntime_base=1/30\nnb_frames=90\n"
            "duration=3.000000\nTAG:major_brand=isom\nTAG:minor_version=512\n"
            "TAG:compatible_brands=isomiso2avc1mp41\n");

  const auto meta = run_tool("/usr/bin/exiftool", {"-v3", path_.string()}).out;
  // Without exiftool the output is empty and these checks are passed over. The language code is
  // 21956 because u, n and d are letters 21, 14 and 4: 21 × 1024 + 14 × 32 + 4.
  if (!meta.empty()) {
    EXPECT_NE(meta.find("| TimeScale = 1000\n"), std::string::npos) << meta;
    EXPECT_NE(meta.find("| MediaTimeScale = 30\n"), std::string::npos) << meta;
    // "und" packed as three 5-bit letters, as exiftool shows it raw.
    EXPECT_NE(meta.find("| MediaLanguageCode = 21956\n"), std::string::npos) << meta;
  }

  // The stream as it came from the encoder is decoded as the reference for the pictures in the
  // file.
  const auto stream = dir_ / "lap.h264";
  {
    std::ofstream out(stream, std::ios::binary);
    out.write(reinterpret_cast<const char*>(encoded_video().annexb.data()),
              static_cast<std::streamsize>(encoded_video().annexb.size()));
  }
  const auto from_stream = decode(stream, "h264");
  const auto from_file = decode(path_, "");
  // A 4:2:0 picture takes one and a half bytes per pixel: 460,800 bytes here.
  ASSERT_EQ(from_stream.size(), 90u * 640 * 480 * 3 / 2);
  // Compared as a truth value, since EXPECT_EQ would print both strings of some 41 MB on a
  // mismatch.
  EXPECT_TRUE(from_file == from_stream) << "decoded pictures differ";

  if (fs::exists("/usr/bin/gst-discoverer-1.0")) {
    const auto found = run_tool("/usr/bin/gst-discoverer-1.0", {path_.string()});
    EXPECT_EQ(found.status, 0);
    EXPECT_NE(found.out.find("Duration: 0:00:03.000000000"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("Width: 640"), std::string::npos) << found.out;
  }
}

// Frames that gave no sample lengthen the one before them, whether told through
// `extend_last_sample` or through a later start.
TEST_F(Mp4WriterTest, LengthenedSamplesKeepTheRecordingLength) {
  {
    auto writer = started();
    write_first(writer, 10);
    // Sample 9 starts at 9 and now ends at 12, which is where sample 10 starts below.
    writer.extend_last_sample(2);  // sample 9 lasts 3 ticks
    for (std::size_t i = 10; i < 20; ++i) ASSERT_TRUE(write(writer, i, i + 2).ok());
    // Samples 19 lasts 5 ticks: the next one starts at 26.
    for (std::size_t i = 20; i < 30; ++i) ASSERT_TRUE(write(writer, i, i + 6).ok());
    ASSERT_TRUE(writer.finish().ok());
  }
  const auto p = packets();
  ASSERT_EQ(p.size(), 30u);
  EXPECT_EQ(p[9], "9,3,__");
  EXPECT_EQ(p[10], "12,1,__");
  EXPECT_EQ(p[19], "21,5,__");
  EXPECT_EQ(p[20], "26,1,__");
  EXPECT_EQ(p[29], "35,1,__");
  // Sample 29 starts at 35 and ends at 36; 36 ticks of 1/30 second are 1.2 seconds.
  EXPECT_EQ(probe("format=duration"), "duration=1.200000\n");
  if (fs::exists("/usr/bin/exiftool")) {
    // Runs of (count, ticks): 9 of 1, one of 3, 9 of 1, one of 5, 10 of 1.
    EXPECT_EQ(words(exiftool_box(path_, "stts")),
              (std::vector<std::uint32_t>{0, 5, 9, 1, 1, 3, 9, 1, 1, 5, 10, 1}));
  }
}

TEST_F(Mp4WriterTest, DroppedAfterNineSamplesLeavesAPlayableFile) {
  write_text(path_, "an earlier recording");
  {
    auto writer = started();
    // No `finish` here: the destructor has to complete the file and put it in place of the earlier
    // one.
    write_first(writer, 9);
  }
  EXPECT_EQ(folder(), std::vector<fs::path>{"lap.mp4"});
  EXPECT_EQ(packets().size(), 9u);
  EXPECT_EQ(probe("format=duration"), "duration=0.300000\n");
  EXPECT_EQ(decode(path_, "").size(), 9u * 640 * 480 * 3 / 2);
}

TEST_F(Mp4WriterTest, DroppedWithoutSampleLeavesTheFolderAsItWas) {
  write_text(path_, "an earlier recording");
  {
    auto writer = started();
    EXPECT_EQ(folder().size(), 2u);  // the target and the temporary beside it
  }
  EXPECT_EQ(folder(), std::vector<fs::path>{"lap.mp4"});
  EXPECT_EQ(read_text(path_), "an earlier recording");

  auto writer = started();
  // The writer is still alive during the checks that follow, so `finish` itself must have removed
  // the temporary.
  EXPECT_FALSE(writer.finish().ok());
  EXPECT_EQ(folder(), std::vector<fs::path>{"lap.mp4"});
  EXPECT_EQ(read_text(path_), "an earlier recording");
}

// Whatever sits at the temporary's name (a link put in the way, a file left by a crash) is
// replaced, never written through.
TEST_F(Mp4WriterTest, LeftoverAtTheTemporaryNameIsReplaced) {
  const auto victim = dir_ / "victim.txt";
  const auto tmp = dir_ / "lap.mp4.part";
  const struct {
    const char* what;
    bool link;
  } cases[] = {{"a link", true}, {"a stale file", false}};
  for (const auto& c : cases) {
    // Written anew for each case, so that a change made in one cannot show up in the next.
    write_text(victim, "not to be written");
    if (c.link) {
      fs::create_symlink(victim, tmp);
    } else {
      write_text(tmp, "half a recording");
    }
    {
      auto writer = started();
      write_first(writer, 3);
      ASSERT_TRUE(writer.finish().ok()) << c.what;
    }
    EXPECT_EQ(read_text(victim), "not to be written") << c.what;
    EXPECT_EQ(packets().size(), 3u) << c.what;
    // `symlink_status` looks at the name itself and does not follow a link, so a link left there
    // would be found whatever it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp))) << c.what;
  }
}

// The sync table lists the samples marked so, wherever they fall.
TEST_F(Mp4WriterTest, SyncSamplesAreListed) {
  const auto& v = encoded_video();
  {
    auto writer = started();
    // The marks are set by index, not by what the pictures are: 0, 4, 8 and 11, listed as samples
    // 1, 5, 9 and 12. Nothing is decoded here.
    for (std::size_t i = 0; i < 12; ++i) {
      ASSERT_TRUE(
          writer
              .write_sample(
                  1, Mp4Sample{.start = i, .sync = i % 4 == 0 || i == 11, .data = v.sample_data[i]})
              .ok());
    }
    ASSERT_TRUE(writer.finish().ok());
  }
  // The skip comes after the recording has been written, so those assertions hold even without the
  // tool.
  if (!fs::exists("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is not installed";
  // Version and flags, then the count and the sample numbers, from 1.
  EXPECT_EQ(words(exiftool_box(path_, "stss")), (std::vector<std::uint32_t>{0, 4, 1, 5, 9, 12}));
}

// Times of presentation apart from decoding get their own table, and only then.
TEST_F(Mp4WriterTest, CompositionOffsetsShiftPresentation) {
  const auto& v = encoded_video();
  const std::int32_t offsets[] = {0, 2, 2, 0, 1};
  {
    auto writer = started();
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
      ASSERT_TRUE(writer
                      .write_sample(1, Mp4Sample{.start = i,
                                                 .composition_offset = offsets[i],
                                                 .sync = v.sync[i],
                                                 .data = v.sample_data[i]})
                      .ok());
    }
    ASSERT_TRUE(writer.finish().ok());
  }
  const auto p = packets();
  ASSERT_EQ(p.size(), std::size(offsets));
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Packets come in decoding order, so the expected times are 0, 3, 4, 3 and 5 and need not
    // rise.
    EXPECT_EQ(p[i].substr(0, p[i].find(',')), std::to_string(i + offsets[i])) << "packet " << i;
  }

  // Without offsets the movie header holds no such table.
  const auto with = read_all(path_);
  {
    // This recording replaces the first at the same path, which is why the first was read into
    // memory before.
    auto writer = started();
    write_first(writer, 5);
    ASSERT_TRUE(writer.finish().ok());
  }
  const auto without = read_all(path_);
  const auto moov_has_ctts = [](const Bytes& file) {
    const std::string text(file.begin(), file.end());
    // The search starts at the last "moov", because the picture data before it may hold the same
    // four letters by chance.
    const auto moov = text.rfind("moov");
    return moov != std::string::npos && text.find("ctts", moov) != std::string::npos;
  };
  EXPECT_TRUE(moov_has_ctts(with));
  EXPECT_FALSE(moov_has_ctts(without));
}

// The file-size limit makes writes fail as a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process; when it is ignored, the write that passes the limit
    // fails with an error that the writer can report.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    set(bytes);
  }
  void set(rlim_t bytes) {
    // Only the soft limit is lowered. The hard limit stays as it was, so that an ordinary user can
    // raise the soft one again.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  void lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  // The limit goes back first and the signal handler second, so there is no moment with the low
  // limit and the default, fatal action. Calling `lift` again after an early lift just sets the
  // same values.
  ~FileSizeLimit() {
    lift();
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_ = nullptr;
};

TEST_F(Mp4WriterTest, WriteErrorKeepsTheWholeSamplesBeforeIt) {
  write_text(path_, "an earlier recording");
  std::size_t written = 0;
  std::string error;
  {
    auto writer = started();
    // Set after the writer has started, so that the failure falls on the samples. The limit holds
    // for the whole process.
    FileSizeLimit limit(12000);
    for (std::size_t i = 0; i < 90; ++i) {
      auto r = write(writer, i, i);
      if (!r) {
        error = r.error();
        break;
      }
    }
    // The error has to stick: a later sample gets the same refusal, not a place after a gap.
    const auto again = write(writer, 89, 89);
    ASSERT_FALSE(again.ok()) << "a writer that failed takes no more samples";
    EXPECT_EQ(again.error(), "File too large");
    limit.lift();  // room again for the movie header
    written = writer.samples_written();
    ASSERT_TRUE(writer.finish().ok());
  }
  EXPECT_EQ(error, "File too large");
  ASSERT_GT(written, 0u);
  const auto kept = packets().size();
  EXPECT_GT(kept, 0u);
  // Fewer samples may survive than were accepted, but the ones kept must be whole: the next check
  // expects a full picture from each.
  EXPECT_LE(kept, written);
  EXPECT_EQ(decode(path_, "").size(), kept * 640 * 480 * 3 / 2);
  EXPECT_EQ(folder(), std::vector<fs::path>{"lap.mp4"});
}

TEST_F(Mp4WriterTest, NoRoomForTheMovieHeaderLeavesTheOldFile) {
  write_text(path_, "an earlier recording");
  {
    auto writer = started();
    // Declared after the writer and so destroyed before it: the writer's destructor runs with room
    // again, and still must not replace the old file.
    FileSizeLimit limit(12000);
    // The writes happen in the loop condition, which stops at the first refused sample.
    for (std::size_t i = 0; i < 90 && write(writer, i, i).ok(); ++i) {
    }
    const auto r = writer.finish();
    EXPECT_FALSE(r.ok());
  }
  EXPECT_EQ(folder(), std::vector<fs::path>{"lap.mp4"});
  EXPECT_EQ(read_text(path_), "an earlier recording");
}

TEST_F(Mp4WriterTest, MisuseIsRefusedWithoutHarm) {
  auto writer = started();
  const auto& v = encoded_video();
  const Mp4Sample first{.start = 0, .sync = true, .data = v.sample_data[0]};
  struct Case {
    const char* what;
    std::uint32_t track;
    Mp4Sample sample;
  };
  const Case cases[] = {
      {"another track", 2, first},
      {"a first sample after 0", 1, Mp4Sample{.start = 4, .sync = true, .data = v.sample_data[0]}},
      {"no data", 1, Mp4Sample{.start = 0}},
  };
  for (const auto& c : cases) EXPECT_FALSE(writer.write_sample(c.track, c.sample).ok()) << c.what;
  // Refused calls must not count, and unlike a failed write they leave the writer usable, as the
  // next line shows.
  EXPECT_EQ(writer.samples_written(), 0u);
  ASSERT_TRUE(writer.write_sample(1, first).ok());
  EXPECT_FALSE(writer.write_sample(1, first).ok()) << "a start before the end of the last";
  EXPECT_FALSE(writer.add_track(v.track).ok()) << "a second track";
  ASSERT_TRUE(writer.finish().ok());
  EXPECT_FALSE(writer.write_sample(1, first).ok()) << "after finishing";
  EXPECT_EQ(packets().size(), 1u);
}

TEST_F(Mp4WriterTest, BadTracksAreRefused) {
  auto writer = Mp4Writer::start(path_, Mp4FileType{}, 1000);
  ASSERT_TRUE(writer.ok());
  const auto good = encoded_video().track;
  auto short_sps = good;
  // Three bytes hold the NAL header, profile and constraint flags but not the level, the fourth
  // byte of an SPS.
  short_sps.sps.resize(3);
  auto no_pps = good;
  no_pps.pps.clear();
  auto no_width = good;
  no_width.width = 0;
  auto no_rate = good;
  no_rate.timescale = 0;
  // The same writer takes the four bad tracks in turn; the sample refused afterwards shows that
  // none of them was registered.
  for (const auto& bad : {short_sps, no_pps, no_width, no_rate}) {
    EXPECT_FALSE(writer->add_track(bad).ok());
  }
  EXPECT_FALSE(writer->write_sample(1, Mp4Sample{.data = encoded_video().sample_data[0]}).ok())
      << "a sample before the track";
}

TEST_F(Mp4WriterTest, UnwritableFolderGivesTheSystemsText) {
  const auto writer = Mp4Writer::start(dir_ / "missing" / "lap.mp4", Mp4FileType{}, 1000);
  ASSERT_FALSE(writer.ok());
  EXPECT_EQ(writer.error(), "No such file or directory");
  // Here the target is an existing folder. The empty listing below shows that neither attempt left
  // a file in it and that "missing" was not created.
  const auto folder_writer = Mp4Writer::start(dir_, Mp4FileType{}, 1000);
  EXPECT_FALSE(folder_writer.ok());
  EXPECT_EQ(folder(), std::vector<fs::path>{});
}

}  // namespace
}  // namespace vexo
