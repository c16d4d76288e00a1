#pragma once
// Measuring the seam on decoded frames: on faces 0, 2, 5 and 3, the column within ±9 % of
// the face's middle where the picture past the overlap best repeats the picture before it.

#include <array>
#include <cstddef>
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
// The same on at most `threads` threads of the shared pool (1: the calling thread alone);
// the result does not depend on the count. The overload above uses min(cores, 8).
SeamOffsets stitch_cube_face_seams(const kelo::video::EacLayout& layout,
                                   const std::vector<kelo::video::Nv12Frame>& frames,
                                   std::span<const std::uint8_t> profile_bytes, float profile_scale,
                                   std::size_t threads);

// The faces the seam crosses, in the order they are measured.
inline constexpr std::array<std::uint8_t, 4> kSeamFaces{0, 2, 5, 3};

// What the positions are picked from: per seam face (kSeamFaces order), the score of every
// candidate column from the first upwards, absent where it lacks pairs or contrast; empty
// for a face that is not measured (no profile, no frame).
using SeamScores = std::array<std::vector<std::optional<float>>, 4>;
SeamScores seam_candidate_scores(const kelo::video::EacLayout& layout,
                                 const std::vector<kelo::video::Nv12Frame>& frames,
                                 std::span<const std::uint8_t> profile_bytes, float profile_scale,
                                 std::size_t threads);

// The agreement between the faces' own positions (in kSeamFaces order, pixels from each
// face's left edge): two or more give every seam face their median; a single one stays on
// its own face.
SeamOffsets agree_seam_positions(const std::array<std::optional<float>, 4>& found, float side);

}  // namespace vexo
