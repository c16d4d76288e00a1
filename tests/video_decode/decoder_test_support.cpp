/*
 * Runs external programs and collects their output, turns decoded frames into bytes and numbers
 * that tests can compare, and writes a throwaway shell script to run in place of ffmpeg. The
 * ffprobe and ffmpeg helpers share one runner, in which a program that cannot start yields an
 * empty string, so their callers see no streams or no bytes.
 */
#include "video_decode/decoder_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/child_process.h"

namespace vexo::testing {

std::string run_for_output(const std::filesystem::path& program,
                           const std::vector<std::string>& args) {
  auto child =
      spawn_child(program, args, ChildPipes{.capture_stdout = true, .capture_stderr = false});
  if (!child) return {};
  // Read to the end before waiting: a child blocked on a full pipe would never exit.
  std::string bytes = read_to_end(child->take_stdout());
  child->wait();
  return bytes;
}

std::vector<std::uint64_t> ffprobe_video_streams(const std::string& path) {
  std::istringstream lines(
      run_for_output("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                                          "stream=index", "-of", "csv=p=0", path}));
  std::vector<std::uint64_t> out;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) out.push_back(std::stoull(line));
  }
  return out;
}

std::string ffmpeg_raw_frames(const std::string& path, int video_stream,
                              const std::string& filter) {
  return run_for_output("/usr/bin/ffmpeg", {"-nostdin", "-loglevel", "error", "-i", path, "-map",
                                            "0:v:" + std::to_string(video_stream), "-vf", filter,
                                            "-f", "rawvideo", "-"});
}

std::uint32_t burnt_in_number(const kelo::video::Nv12Frame& frame) {
  std::uint32_t n = 0;
  for (int bit = 0; bit < 16; ++bit) {
    // Row 8, in the middle of this bit's 16-pixel cell: at width 320, bit 2 is byte 8 * 320 + 40 =
    // 2600. Below 249 pixels of width the high bits would be read from the next row.
    const std::size_t at = 8 * static_cast<std::size_t>(frame.width) + 16 * bit + 8;
    if (at < frame.data.size() && frame.data[at] > 128) n |= 1u << bit;
  }
  return n;
}

std::vector<kelo::video::Nv12Frame> drain(FfmpegDecoder& decoder) {
  std::vector<kelo::video::Nv12Frame> frames;
  for (;;) {
    auto got = decoder.frames.try_receive();
    if (got.value) {
      frames.push_back(std::move(*got.value));
    } else if (got.closed) {
      return frames;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

std::string concatenated(const std::vector<kelo::video::Nv12Frame>& frames) {
  std::string out;
  for (const auto& f : frames) {
    out.append(reinterpret_cast<const char*>(f.data.data()), f.data.size());
  }
  return out;
}

FakeFfmpeg::FakeFfmpeg(const std::string& body) {
  // mkdtemp replaces the six X's in place, so it needs a writable string.
  std::string templ = (std::filesystem::temp_directory_path() / "vexo-fake-ffmpeg-XXXXXX").string();
  dir_ = ::mkdtemp(templ.data());
  program_ = dir_ / "ffmpeg";
  std::ofstream script(program_);
  // The arguments go beside the script, where recorded_args looks; a later run overwrites them.
  script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n" << body << "\n";
  script.close();
  ::chmod(program_.c_str(), 0755);
}

FakeFfmpeg::~FakeFfmpeg() {
  // With an error code, remove_all reports a failed removal without throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::vector<std::string> FakeFfmpeg::recorded_args() const {
  std::ifstream in(dir_ / "args");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace vexo::testing
