#pragma once
// How the delta report cuts a lap: at the split lines, at the corners' exits, or every so
// many metres. A plot window setting, persisted by variant name.

#include <cstdint>

namespace vexo {

enum class SegMode : std::uint8_t { Sectors, Corners, Step };

}  // namespace vexo
