#pragma once
// One loaded session in memory: a shared time base, the channel table, where the data came
// from, its clock and the remarks made while importing it.
//
// Conventions: times are seconds from the session's time zero, values are doubles and a
// missing sample is NaN. A channel's shown value is raw × scale + offset of its calibration.
// A channel without its own time base pairs with the dataset's `time`; the two may differ in
// length, and every consumer pairs values and times by the shorter length.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/samples.h"
#include "data/filter.h"
#include "data/shared_time.h"

namespace vexo {

struct ChannelCal {
  double scale = 1.0;
  double offset = 0.0;
  std::string unit;
  bool operator==(const ChannelCal&) const = default;
};

struct Channel {
  std::string name;
  Samples values;
  SharedTime time;  // absent: the dataset's time base; shared by channels of one rate
  std::optional<ChannelCal> cal;
  Filter filter = FilterNone{};
  std::optional<std::string> formula;
  bool is_virtual = false;  // made by the program rather than read from a logger's file
  bool operator==(const Channel&) const = default;
};

struct Dataset {
  std::string source;
  Samples time;
  std::vector<Channel> channels;
  std::optional<double> epoch_utc;
  std::optional<double> epoch_hint_utc;
  std::vector<std::string> notes;
  // Bumped by every rewrite of channel values in place (a computed channel refreshed, the
  // fused channels replaced, positions corrected): what is derived from the data and cached
  // keys on it, since such a rewrite may keep every name and length.
  std::uint64_t data_version = 0;
  bool operator==(const Dataset&) const = default;
};

// The channel's own time base when it has one, else the dataset's.
std::span<const double> effective_time(const Dataset& ds, const Channel& ch);

// Asks for large pages under the time bases and value lists (platform::prefer_large_pages):
// the plots read them at scattered places every frame. Done once when a session is
// installed; costs about one copy of the large arrays.
void prefer_large_pages_for_samples(const Dataset& ds);

// `n` unwritten samples whose pages were asked to be large before their first touch: the
// first touch of fresh memory is most of what a reader's output costs, and large pages asked
// for afterwards must be merged at the price of a copy. Readers size their outputs with it
// and write every sample.
Samples fresh_samples(std::size_t n);
// The same pages as room for `n` samples (capacity, no elements), for readers that append:
// each value is then written once.
Samples fresh_sample_room(std::size_t n);

// How many (time, value) pairs the channel has: the shorter of its values and its
// effective time base.
std::size_t paired_length(const Dataset& ds, const Channel& ch);

// The shown value of a raw value.
inline double shown_value(const Channel& ch, double raw) {
  return ch.cal ? raw * ch.cal->scale + ch.cal->offset : raw;
}

// Exact name first, wherever it stands; else the first "<source>:<name>".
std::optional<std::size_t> find_channel(const Dataset& ds, std::string_view name);
std::optional<std::size_t> find_channel_exact(const Dataset& ds, std::string_view name);

// Removes the computed "fused_" channels, then appends the given ones as computed channels.
void append_channels(Dataset& ds, std::vector<Channel> channels);

// Stores a channel computed by the program (see the rules in dataset.cpp).
// `time` may share another channel's times (none: the dataset's).
void set_computed_channel(Dataset& ds, std::string_view name, Samples values, SharedTime time,
                          std::string_view unit);

// Typical sample rate in hertz from the median of up to 129 central positive steps; 0 when
// it cannot be told.
double channel_sample_rate(const Dataset& ds, const Channel& ch);

}  // namespace vexo
