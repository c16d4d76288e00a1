#pragma once
// Measuring the seam on decoded frames: on faces 0, 2, 5 and 3, the column within ±9 % of
// the face's middle where the picture past the overlap best repeats the picture before it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelo-video/nv12.h"
#include "stitch/seam.h"

namespace vexo {

// The frames of one instant are indexed by track. Faces whose track has no frame, or whose
// candidates lack pairs, contrast or a clear peak, get no position; two or more found
// positions are replaced by their median on all four faces.
SeamOffsets stitch_cube_face_seams(const kelo::video::EacLayout& layout,
                                   const std::vector<kelo::video::Nv12Frame>& frames,
                                   std::span<const std::uint8_t> profile_bytes,
                                   float profile_scale);

// The faces the seam crosses, in the order they are measured.
inline constexpr std::array<std::uint8_t, 4> kSeamFaces{0, 2, 5, 3};

// The agreement between the faces' own positions (in kSeamFaces order, pixels from each
// face's left edge): two or more give every seam face their median; a single one stays on
// its own face.
SeamOffsets agree_seam_positions(const std::array<std::optional<float>, 4>& found, float side);

}  // namespace vexo
