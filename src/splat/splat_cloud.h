#pragma once
// One loaded splat capture: built once by the reader, then shared read-only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vexo::splat {

struct SplatCloud {
  std::filesystem::path path;  // the file read, to find the files beside it later
  std::vector<std::array<float, 3>> positions;    // in the file's own coordinates and units
  std::vector<std::array<float, 6>> covariances;  // xx, xy, xz, yy, yz, zz
  std::vector<std::array<std::uint8_t, 4>> colours;  // R, G, B, A (A the opacity)
  std::uint64_t source_count = 0;                    // splats in the file, before thinning
};

}  // namespace vexo::splat
