#pragma once
// WinTAX segment archives: one ZIP per recording segment holding the big-endian channel
// table dltable.t04 and one little-endian f64 sample file per channel. Segments are laid end
// to end on the run's timeline; a lone archive is sized by its index.seu frame counters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "data/dataset.h"

namespace vexo {

struct WintaxSegment {
  std::string folder;  // names the segment in messages
  std::string marker;
  double crono_time = 0.0;  // seconds
  double start_time = 0.0;  // UTC seconds of the segment start, 0 when not given
  double start_time_ns = 0.0;
  std::uint64_t lap_size = 0;  // bytes
  std::uint32_t abs = 0;
  std::uint32_t lap = 0;
  std::uint32_t first_frame = 0;
  std::uint32_t last_frame = 0;
  bool present = false;
};

// The channels of one run, gathered segment after segment; a name met again appends.
struct WintaxChannelSet {
  std::vector<std::string> names;
  std::vector<Samples> times;
  std::vector<Samples> values;
  std::unordered_map<std::string, std::size_t> index;
};

// Appends the archive's channels to `set`, its first sample at `start` on the run's timeline.
Result<void> read_wintax_segment_archive(std::span<const std::uint8_t> archive, const WintaxSegment& segment,
                                         double start, WintaxChannelSet& set);

// A lone .ztx archive (its index.seu gives its length).
Result<Dataset> import_wintax_ztx(std::string_view path_text, std::span<const std::uint8_t> archive);

Result<Dataset> build_wintax_dataset(std::string_view path_text, WintaxChannelSet set, double duration,
                                     std::optional<double> clock, std::vector<std::string> warnings);

// One name per 24-byte record: up to the first NUL of its 16 name bytes, trimmed.
std::vector<std::string> wintax_channel_names(std::span<const std::uint8_t> section);

std::vector<Channel> wintax_channels(WintaxChannelSet set);

}  // namespace vexo
