#pragma once
// A GoPro-like MP4 in memory: ftyp, an mdat of telemetry payloads and a moov with one
// metadata track whose samples point into it.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "kelo-gpmf/klv.h"
#include "kelo-mp4/box_builder.h"

namespace kelo::gpmf::test {

namespace mb = kelo::mp4::test;

// ftyp, then an mdat holding `media`, then a moov with one 'meta' track of codec `codec` whose
// samples are the given (offset in media, size) pairs, 1 s apart at time scale `timescale`.
inline mb::Buf gopro_file(const mb::Buf& media,
                          const std::vector<std::pair<std::uint32_t, std::uint32_t>>& samples,
                          const char* codec, std::uint32_t timescale,
                          std::uint32_t extra_size = 0) {
  const mb::Buf ftyp = mb::box("ftyp", mb::Buf{'m', 'p', '4', '1', 0, 0, 0, 0});
  const std::uint32_t media_start = static_cast<std::uint32_t>(ftyp.size() + 8);
  mb::Buf stsz{0, 0, 0, 0, 0, 0, 0, 0};
  mb::put32(stsz, static_cast<std::uint32_t>(samples.size()));
  mb::Buf stco{0, 0, 0, 0};
  mb::put32(stco, static_cast<std::uint32_t>(samples.size()));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    mb::put32(stsz, samples[i].second + (i + 1 == samples.size() ? extra_size : 0));
    mb::put32(stco, media_start + samples[i].first);
  }
  mb::Buf entry{0, 0, 0, 0, 0, 0, 0, 1};  // reserved and data reference index
  mb::Buf stsd{0, 0, 0, 0, 0, 0, 0, 1};
  mb::put32(stsd, static_cast<std::uint32_t>(entry.size() + 8));
  mb::put(stsd, std::string_view(codec, 4));
  mb::put(stsd, entry);
  const mb::Buf stbl =
      mb::cat({mb::box("stsd", stsd),
               mb::full("stts", {1, static_cast<std::uint32_t>(samples.size()),
                                 timescale == 0 ? 7u : timescale}),
               mb::full("stsc", {1, 1, 1, 1}), mb::box("stsz", stsz), mb::box("stco", stco)});
  const mb::Buf moov =
      mb::box("moov", mb::cat({mb::mvhd_v0(0, 1000, 0), mb::trak(1, "meta", timescale, stbl)}));
  return mb::cat({ftyp, mb::box("mdat", media), moov});
}

// Every payload its own sample, in order.
inline mb::Buf gopro_file_of(const std::vector<std::vector<std::uint8_t>>& payloads,
                             std::uint32_t timescale = 1000) {
  mb::Buf media;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> samples;
  for (const auto& p : payloads) {
    samples.emplace_back(static_cast<std::uint32_t>(media.size()),
                         static_cast<std::uint32_t>(p.size()));
    media.insert(media.end(), p.begin(), p.end());
  }
  return gopro_file(media, samples, "gpmd", timescale);
}

// A whole telemetry track (as a camera's extracted GPMF stream) as a video, one payload per
// device block.
inline mb::Buf gopro_file_of_track(const std::vector<std::uint8_t>& track) {
  const auto offsets = find_devc_offsets(track);
  std::vector<std::vector<std::uint8_t>> payloads;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : track.size();
    payloads.emplace_back(track.begin() + static_cast<std::ptrdiff_t>(offsets[i]),
                          track.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return gopro_file_of(payloads);
}

}  // namespace kelo::gpmf::test
