#pragma once
// An H.264 Annex B byte stream cut into its NAL units, and the packing of a frame's units
// into one MP4 sample (each unit behind its length, parameter sets left to the track).

#include <cstdint>
#include <span>
#include <vector>

namespace vexo {

// The units between start codes (00 00 01 or 00 00 00 01), in order, as views into `stream`.
// Bytes before the first start code are not a unit; a zero just before a start code stays
// with the unit before it; the last unit is kept only when it is not empty.
std::vector<std::span<const std::uint8_t>> split_nal_units(std::span<const std::uint8_t> stream);

// The unit's type (first byte AND 0x1F); 0 for an empty unit.
std::uint8_t nal_unit_type(std::span<const std::uint8_t> unit);

inline constexpr std::uint8_t kNalIdr = 5;
inline constexpr std::uint8_t kNalSps = 7;
inline constexpr std::uint8_t kNalPps = 8;

struct PackedSample {
  bool sync = false;  // holds an IDR slice
  bool empty = true;  // no unit besides parameter sets: nothing to write
};

// Appends to `out` (cleared first) every unit but SPS and PPS as a 4-byte big-endian length
// followed by the unit.
PackedSample pack_sample(std::span<const std::span<const std::uint8_t>> units,
                         std::vector<std::uint8_t>& out);

}  // namespace vexo
