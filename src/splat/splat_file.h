#pragma once
// Reads a gaussian-splat capture: the binary little-endian PLY of 3D gaussian splatting or the
// headerless .splat form of 32-byte records. Captures of more than max_splats splats are
// thinned to every k-th splat while reading (max_splats 0 keeps all).

#include <cstdint>
#include <filesystem>

#include "base/result.h"
#include "splat/splat_cloud.h"

namespace vexo::splat {

// The error text is in the current language.
Result<SplatCloud> load_splat_file(const std::filesystem::path& path, std::uint64_t max_splats);

}  // namespace vexo::splat
