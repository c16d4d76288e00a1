/*
 * Gives the byte width of each value encoding and turns runs of equally spaced times back into
 * single times.
 */
#include "data/v3d_format.h"

#include <limits>

namespace vexo {

std::size_t value_width(const ValEnc& enc) {
  // The cases are positions in ValEnc, so reordering its alternatives would change the widths.
  switch (enc.index()) {
    case 0:
      return 1;  // U8
    case 1:
      return 2;  // U16
    case 2:
    case 3:
      return 4;  // U32, F32
    default:
      return 8;  // F64
  }
}

std::uint64_t segments_length(std::span<const TimeSegment> segments) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  for (const TimeSegment& s : segments) {
    if (total > kMax - s.count) return kMax;  // a hostile header: saturate, callers refuse it
    total += s.count;
  }
  return total;
}

void expand_segments(std::span<const TimeSegment> segments, Samples& out) {
  out.reserve(out.size() + segments_length(segments));
  for (const TimeSegment& s : segments) {
    for (std::uint32_t j = 0; j < s.count; ++j) {
      // Multiplying from the start keeps rounding errors from adding up along a run: start 10,
      // step 0.5 and count 3 give 10, 10.5 and 11.
      const double product = static_cast<double>(j) * s.step;
      out.push_back(s.start + product);
    }
  }
}

// Writes by index because the array already has its full length.
Samples expanded_segments(std::span<const TimeSegment> segments) {
  Samples out = fresh_samples(segments_length(segments));
  std::size_t at = 0;
  for (const TimeSegment& s : segments) {
    for (std::uint32_t j = 0; j < s.count; ++j) {
      const double product = static_cast<double>(j) * s.step;
      out[at++] = s.start + product;
    }
  }
  return out;
}

}  // namespace vexo
