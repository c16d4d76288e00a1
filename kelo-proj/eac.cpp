/*
 * Converts between directions and pixel positions on the faces of a cube map. Toward pixels, the
 * face whose forward axis best matches the direction is chosen, dividing by the forward part
 * projects onto it, and the arctangent warp gives the coordinates that face_pixel scales.
 * texel_direction undoes these steps with the tangent. The hinted form tries the previous face
 * first and searches all faces only when that fails.
 */
#include "kelo-proj/eac.h"

#include <cmath>
#include <limits>

namespace kelo::proj {
namespace {

constexpr float kQuarterPi = 0.78539816f;

inline float dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline Vec3 normalised(Vec3 d) {
  const float len2 = dot(d, d);
  // A zero or NaN vector comes back unchanged, which the caller has to test for.
  if (len2 > 0) {
    const float inv = 1.0f / std::sqrt(len2);
    d = {d[0] * inv, d[1] * inv, d[2] * inv};
  }
  return d;
}

// Pixel position of warped (u, v) on a face whose left edge is x0.
inline void face_pixel(const EacLayout& layout, std::uint32_t x0, std::uint32_t top, float u,
                       float v, float& x, float& y) {
  const auto side = static_cast<float>(layout.side);
  // Maps -1 to the left edge and 1 to the right: with x0 200, side 100 and u 0.5, x is 275.
  x = static_cast<float>(x0) + side * (u + 1) * 0.5f;
  y = static_cast<float>(top) + side * (v + 1) * 0.5f;
}

// The polynomial inside [-1, 1], the library beyond it.
inline float warp(float t) {
  return (std::fabs(t) <= 1 ? atan_poly(t) : std::atan(t)) * kFourOverPi;
}

}  // namespace

std::uint32_t face_left(const EacLayout& layout, const EacFace& face) {
  return static_cast<std::uint32_t>(face.column) * layout.step + layout.start;
}

std::uint32_t face_top(const EacLayout& layout) {
  // Centres the faces: height 1080 and side 1000 give 40. The test keeps the unsigned subtraction
  // from wrapping.
  return layout.frame_height >= layout.side ? (layout.frame_height - layout.side) / 2 : 0;
}

const EacFace* eac_face_placement(const EacLayout& layout, std::uint8_t id) {
  for (const EacFace& face : layout.faces)
    if (face.id == id) return &face;
  return nullptr;
}

FaceHit direction_to_face(const EacLayout& layout, Vec3 direction) {
  const Vec3 d = normalised(direction);
  // Written so that a NaN length also reads as no direction.
  if (!(std::sqrt(dot(d, d)) >= 0.5f)) return {};

  const EacFace* best = &layout.faces[0];
  for (std::size_t i = 1; i < layout.faces.size(); ++i) {
    const EacFace& face = layout.faces[i];
    // Negated so that a tie moves on to the later face.
    if (!(dot(d, best->forward) > dot(d, face.forward))) best = &face;
  }
  const float f = dot(d, best->forward);
  if (!(f > 0)) return {};

  // At a face's edge the ratio is 1, its arctangent is pi / 4, and the scaling makes that 1.
  const float u = std::atan(dot(d, best->right) / f) * kFourOverPi;
  const float v = std::atan(dot(d, best->down) / f) * kFourOverPi;
  FaceHit hit;
  face_pixel(layout, face_left(layout, *best), face_top(layout), u, v, hit.x, hit.y);
  hit.track = best->track;
  hit.face_id = best->id;
  return hit;
}

std::optional<Vec3> texel_direction(const EacLayout& layout, std::uint64_t track, float x,
                                    float y) {
  const auto side = static_cast<float>(layout.side);
  const auto top = static_cast<float>(face_top(layout));
  for (const EacFace& face : layout.faces) {
    if (face.track != track) continue;
    const auto x0 = static_cast<float>(face_left(layout, face));
    if (!(x >= x0 && x < x0 + side)) continue;
    // All faces share the top edge, so no other face could match this y.
    if (!(y >= top && y < top + side)) return std::nullopt;
    // Inverse of face_pixel: x 275 with x0 200 and side 100 gives 0.5 again.
    const float u = (x - x0) / side * 2 - 1;
    const float v = (y - top) / side * 2 - 1;
    const float tu = std::tan(u * kQuarterPi);
    const float tv = std::tan(v * kQuarterPi);
    Vec3 d;
    for (int k = 0; k < 3; ++k) d[k] = face.forward[k] + face.right[k] * tu + face.down[k] * tv;
    return normalised(d);
  }
  return std::nullopt;
}

// The direction need not have unit length, since only ratios of dot products are used and the
// length cancels out.
std::optional<HintedHit> direction_to_face_hinted(const EacLayout& layout, Vec3 direction,
                                                  std::uint8_t& hint) {
  const EacFace* face = nullptr;
  float u = 0;
  float v = 0;
  if (hint < layout.faces.size()) {
    const EacFace& h = layout.faces[hint];
    const float f = dot(direction, h.forward);
    if (f > 0) {
      const float tu = dot(direction, h.right) / f;
      const float tv = dot(direction, h.down) / f;
      // At exactly 1 the direction lies on an edge, and the full search settles the tie. A NaN
      // fails the test too.
      if (std::fabs(tu) < 1 && std::fabs(tv) < 1) {
        face = &h;
        u = atan_poly(tu) * kFourOverPi;
        v = atan_poly(tv) * kFourOverPi;
      }
    }
  }
  if (face == nullptr) {
    float best_dot = -std::numeric_limits<float>::infinity();
    // An index one past the last face means that none was found, as when every product is NaN.
    std::size_t best = layout.faces.size();
    for (std::size_t i = 0; i < layout.faces.size(); ++i) {
      const float f = dot(direction, layout.faces[i].forward);
      if (f >= best_dot) {  // a NaN never compares true; a tie goes to the later face
        best_dot = f;
        best = i;
      }
    }
    if (best == layout.faces.size() || !(best_dot > 0)) return std::nullopt;
    face = &layout.faces[best];
    u = warp(dot(direction, face->right) / best_dot);
    v = warp(dot(direction, face->down) / best_dot);
    // Written only after a search that succeeded; otherwise the caller's hint stays as it was.
    hint = static_cast<std::uint8_t>(best);
  }
  HintedHit hit;
  hit.face = face;
  hit.u = u;
  hit.v = v;
  hit.x0 = face_left(layout, *face);
  hit.top = face_top(layout);
  face_pixel(layout, hit.x0, hit.top, u, v, hit.x, hit.y);
  return hit;
}

// Nested so that only even powers multiply t, which makes the result odd in t. At t = 1 the
// factors sum to about 0.78541, against 0.78540 for pi / 4.
float atan_poly(float t) {
  const float s = t * t;
  return t * (0.999866f + s * (-0.3302995f + s * (0.180141f + s * (-0.085133f + s * 0.0208351f))));
}

}  // namespace kelo::proj
