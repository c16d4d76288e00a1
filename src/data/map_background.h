#pragma once
// The GPS map's tile background, saved by variant name in the layout file.

#include <cstdint>

namespace vexo {

enum class MapBackground : std::uint8_t { Plan = 0, Satellite = 1, Aucun = 2 };

}  // namespace vexo
