#pragma once
// A small MP4 writer for one H.264 video track: the file type and the start of the media data
// first, the samples as they come, the movie header with the sample tables at the end. The
// file is written under a temporary name in the same folder ("name.mp4.part") and renamed over the
// target only once it holds a movie header, so a failed recording never leaves an unplayable file
// nor truncates a good one at that path.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace vexo {

struct Mp4FileType {
  std::string major_brand = "isom";
  std::uint32_t minor_version = 512;
  std::vector<std::string> compatible_brands = {"isom", "iso2", "avc1", "mp41"};
};

struct Mp4VideoTrack {
  std::uint32_t timescale = 30;  // ticks per second of the track: the frame rate
  std::string language = "und";
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<std::uint8_t> sps;  // one sequence parameter set, without start code
  std::vector<std::uint8_t> pps;  // one picture parameter set, without start code
};

struct Mp4Sample {
  std::uint64_t start = 0;     // in track ticks
  std::uint32_t duration = 1;  // in track ticks
  std::int32_t composition_offset = 0;
  bool sync = false;
  std::span<const std::uint8_t> data;  // length-prefixed NAL units
};

class Mp4Writer {
 public:
  // Creates the temporary file beside `path` and writes the file type and the media data's
  // header through a buffer of `buffer_bytes`.
  static Result<Mp4Writer> start(const std::filesystem::path& path, const Mp4FileType& type,
                                 std::uint32_t movie_timescale, std::size_t buffer_bytes = 8192);
  Mp4Writer(Mp4Writer&&) noexcept;
  Mp4Writer& operator=(Mp4Writer&&) noexcept;
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;
  // Dropped without `finish`: finishes what was written when it holds a sample, else removes
  // the temporary file.
  ~Mp4Writer();

  // The track's number (1).
  Result<std::uint32_t> add_track(const Mp4VideoTrack& track);
  Result<void> write_sample(std::uint32_t track, const Mp4Sample& sample);
  // Lengthens the last sample written by `ticks` (a frame that gave no sample).
  void extend_last_sample(std::uint32_t ticks);
  std::uint64_t samples_written() const;
  // Writes the movie header and renames the file over the target path.
  Result<void> finish();

 private:
  struct State;
  explicit Mp4Writer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vexo
