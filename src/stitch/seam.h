#pragma once
// The seam between the front and the rear lens: where it lies on the four side faces it
// crosses (faces 0, 2, 3 and 5; faces 1 and 4 have none), and how wide the lenses overlap
// along it, from the camera's per-frame profile.

#include <array>
#include <cstdint>
#include <span>

#include "kelo-proj/eac.h"

namespace vexo {

struct SeamOffset {
  std::uint32_t present = 0;  // non-zero: `position` holds
  float position = 0;         // pixels from the face's left edge
  bool operator==(const SeamOffset&) const = default;
};
// One entry per face id; all absent means not measured.
using SeamOffsets = std::array<SeamOffset, 6>;

bool any_seam_present(const SeamOffsets& offsets);

// The camera's overlap profile in force at a frame: byte i covers the seam-angle sector
// [i × 360 / n, (i + 1) × 360 / n) degrees, and byte × scale is the overlap width there in
// pixels along the face's x.
struct SeamProfile {
  std::span<const std::uint8_t> bytes;
  float scale = 1.0f;
};

// What the seam-aware sampler needs: the measured positions and the profile.
struct StitchInput {
  SeamOffsets offsets;
  SeamProfile profile;
};

// The seam angle of a unit direction, in [0, 360) degrees.
float seam_angle_deg(kelo::proj::Vec3 direction);
// The overlap width at a unit direction; 0 with an empty profile.
float seam_overlap_width(kelo::proj::Vec3 direction, const SeamProfile& profile);

}  // namespace vexo
