/*
 * Cuts a start-code stream into views without copying, then joins those views into one
 * length-prefixed buffer, so the stream's bytes must stay in place until packing is done.
 */
#include "recorder/nal_units.h"

namespace vexo {

std::vector<std::span<const std::uint8_t>> split_nal_units(std::span<const std::uint8_t> stream) {
  std::vector<std::span<const std::uint8_t>> units;
  const std::size_t n = stream.size();
  std::size_t begin = 0;
  bool in_unit = false;
  std::size_t i = 0;
  // Adding to i rather than subtracting from n keeps streams under three bytes from wrapping the
  // unsigned size.
  while (i + 3 <= n) {
    std::size_t code = 0;
    // Without this case the 3-byte code would match one byte later, leaving its leading zero on
    // the previous unit.
    if (i + 4 <= n && stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 0 &&
        stream[i + 3] == 1) {
      code = 4;
    } else if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
      code = 3;
    }
    if (code == 0) {
      ++i;
      continue;
    }
    if (in_unit) units.push_back(stream.subspan(begin, i - begin));
    i += code;
    begin = i;
    in_unit = true;
  }
  if (in_unit && begin < n) units.push_back(stream.subspan(begin));
  return units;
}

std::uint8_t nal_unit_type(std::span<const std::uint8_t> unit) {
  // For example, 0x65 gives 5, an IDR slice.
  return unit.empty() ? 0 : static_cast<std::uint8_t>(unit[0] & 0x1F);
}

PackedSample pack_sample(std::span<const std::span<const std::uint8_t>> units,
                         std::vector<std::uint8_t>& out) {
  out.clear();
  std::size_t total = 0;
  // An upper bound, since skipped parameter sets count too.
  for (const auto& u : units) total += u.size() + 4;
  out.reserve(total);
  PackedSample packed;
  for (const auto& unit : units) {
    const std::uint8_t type = nal_unit_type(unit);
    if (type == kNalSps || type == kNalPps) continue;
    if (type == kNalIdr) packed.sync = true;
    const auto len = static_cast<std::uint32_t>(unit.size());
    // A 300-byte unit gets the prefix 00 00 01 2C.
    out.push_back(static_cast<std::uint8_t>(len >> 24));
    out.push_back(static_cast<std::uint8_t>(len >> 16));
    out.push_back(static_cast<std::uint8_t>(len >> 8));
    out.push_back(static_cast<std::uint8_t>(len));
    out.insert(out.end(), unit.begin(), unit.end());
    packed.empty = false;
  }
  return packed;
}

}  // namespace vexo
