#pragma once
// The one rule by which every view and computation picks its latitude/longitude channels
// when a session holds several pairs (the logger box's own GPS, its RTK-corrected copy, and
// the GPS of merged sources under a name prefix): the most reliable source wins. Only
// channel names decide; values are never examined.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/dataset.h"

namespace vexo {

// In order of preference, lower is better.
enum class PositionSource : std::uint8_t {
  LoggerBoxRtk = 0,
  LoggerBox = 1,
  OtherLogger = 2,
  Vbox = 3,
  GoPro = 4,
};

struct PositionCandidate {
  std::string lat_channel;  // full name, prefix included
  std::string lng_channel;  // the same prefix and the base longitude name
  PositionSource source_kind = PositionSource::OtherLogger;
  bool operator==(const PositionCandidate&) const = default;
};

// Every usable pair, best first; among equal sources the RTK pairs come first, then table
// order.
std::vector<PositionCandidate> position_candidates(const Dataset& ds);

std::optional<PositionCandidate> best_position_candidate(const Dataset& ds);

// The best pair's names, or ("gps_lat", "gps_lng") when there is none.
std::pair<std::string, std::string> best_position_channel_names(const Dataset& ds);

// `lat` and `lng` where the data set holds channels of exactly these names, else its best
// pair: a pair chosen on one file says nothing about a file without it.
std::pair<std::string, std::string> position_pair_or_best(const Dataset& ds, std::string_view lat,
                                                          std::string_view lng);

// The best pair's channel indices (exact names); none without a candidate.
std::optional<std::pair<std::size_t, std::size_t>> best_position_channel_indices(const Dataset& ds);

// The source of the best-ranked candidate whose latitude channel has exactly this name.
std::optional<PositionSource> position_source_of(const Dataset& ds, std::string_view lat_channel);

// The source's label in the current language.
const char* position_source_label(PositionSource source);

// The full name of the channel that find_channel finds for `wanted`.
std::optional<std::string> resolve_channel_name(const Dataset& ds, std::string_view wanted);

}  // namespace vexo
