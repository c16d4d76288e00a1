#pragma once
// The boxes of an MP4 file with one H.264 video track, built in memory: the file type at the
// start, and the movie header with its sample tables once every sample is known. Writing
// them to a file is the writer's job.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "recorder/mp4_writer.h"

namespace vexo {

// One sample as the tables list it: where its bytes lie in the file and how long it lasts.
struct Mp4SampleEntry {
  std::uint64_t offset = 0;  // from the start of the file
  std::uint32_t size = 0;
  std::uint32_t duration = 1;  // in track ticks
  std::int32_t composition_offset = 0;
  bool sync = false;
};

std::vector<std::uint8_t> build_ftyp(const Mp4FileType& type);

// The large-size header of a media data box of `payload_bytes` (16 bytes, so its size can
// be patched in place however large the media grows).
std::vector<std::uint8_t> build_mdat_header(std::uint64_t payload_bytes);

// Checks what the sample description needs: a size and an SPS of at least 4 bytes (its
// profile, compatibility and level) and a PPS.
Result<void> check_track(const Mp4VideoTrack& track);

std::vector<std::uint8_t> build_moov(std::uint32_t movie_timescale, const Mp4VideoTrack& track,
                                     std::span<const Mp4SampleEntry> samples);

}  // namespace vexo
