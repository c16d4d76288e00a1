#pragma once
// Directions and texels of an equi-angular cube map spread over the bands of two video
// tracks. Camera frame: x right, y up, z forward (the front lens looks along +z). A face
// covers 90 degrees each way and its warped coordinate is atan(t) × 4 / π, so that equal
// pixel steps are equal angle steps.

#include <array>
#include <cstdint>
#include <optional>

#include "kelo-video/lib.h"

namespace kelo::proj {

using kelo::video::EacFace;
using kelo::video::EacLayout;
using Vec3 = std::array<float, 3>;

inline constexpr std::uint8_t kNoFace = 255;
inline constexpr float kFourOverPi = 1.2732395f;

// Left edge of a face in its track's band (unsigned 32-bit arithmetic, as the layout is
// stored) and the top edge all faces share.
std::uint32_t face_left(const EacLayout& layout, const EacFace& face);
std::uint32_t face_top(const EacLayout& layout);

// The face with that id, looked up in face order; null when the layout lacks it.
const EacFace* eac_face_placement(const EacLayout& layout, std::uint8_t id);

struct FaceHit {
  std::uint64_t track = 0;
  float x = 0;  // pixel position in the track's frame, pixel centres at .5
  float y = 0;
  std::uint8_t face_id = kNoFace;
};

// The face a direction looks through and where; a tie goes to the later face.
FaceHit direction_to_face(const EacLayout& layout, Vec3 direction);

// The unit direction seen through (x, y) of a track's frame; nothing off the faces.
std::optional<Vec3> texel_direction(const EacLayout& layout, std::uint64_t track, float x,
                                    float y);

struct HintedHit {
  const EacFace* face = nullptr;
  float u = 0;  // warped coordinates, -1 to 1 on the face
  float v = 0;
  float x = 0;  // pixel position, as FaceHit
  float y = 0;
  std::uint32_t x0 = 0;   // the face's left edge
  std::uint32_t top = 0;  // the top edge
};

// As direction_to_face, keeping the previous pixel's face in `hint` (a face index 0 to 5;
// anything above 5 is no hint, and callers start each row with kNoFace) and the polynomial
// arctangent inside it. The search writes the face it finds into the hint.
std::optional<HintedHit> direction_to_face_hinted(const EacLayout& layout, Vec3 direction,
                                                  std::uint8_t& hint);

// The five-term polynomial arctangent, good for |t| <= 1.
float atan_poly(float t);

}  // namespace kelo::proj
