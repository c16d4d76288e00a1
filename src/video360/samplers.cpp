/*
 * Computes RGB colours from NV12 frames, at a pixel position or along a direction into the cube
 * map. A direction is first resolved to a face and a position in that face's track, then read
 * bilinearly. The samplers fall back on one another: the seam-aware one to the edge-aware one away
 * from a seam, and the fast read to the clamping read when a tap leaves the frame. A missing frame
 * or a direction that hits no face gives black. Nothing is kept between calls except the face
 * hint, which belongs to the caller.
 */
#include "video360/samplers.h"

#include <cmath>

namespace vexo {
namespace {

using kelo::proj::EacFace;
using kelo::proj::EacLayout;
using kelo::proj::Vec3;
using kelo::video::Nv12Frame;

constexpr float kQuarterPi = 0.78539816f;
// Within this many warped units of a face edge the taps cross the edge and the colours of
// both sides are matched.
constexpr float kEdgeBand = 0.03f;

// The chroma grid of an odd size is rounded up (as the frames are laid out), so its last
// pair still covers the odd column or row.
inline std::int64_t chroma_width(const Nv12Frame& f) {
  // Widened before the addition so that the largest width cannot wrap; a width of 5 gives 3 pairs.
  return (std::int64_t{f.width} + 1) / 2;
}
inline std::int64_t chroma_height(const Nv12Frame& f) {
  return (std::int64_t{f.height} + 1) / 2;
}

// A frame the samplers may read: pixels, and bytes for both planes of its size.
inline bool has_pixels(const Nv12Frame& f) {
  return f.width != 0 && f.height != 0 &&
         f.data.size() >= kelo::video::nv12_frame_bytes(f.width, f.height);
}

// The result points into frames, so it holds only while that vector is left unchanged.
inline const Nv12Frame* frame_for(const Frames& frames, std::uint64_t track) {
  if (track < frames.size()) return &frames[track];
  if (!frames.empty()) return &frames[0];
  return nullptr;
}

// A tap index clamped into [0, last]; NaN and huge values included.
inline std::int64_t clamp_tap(float v, std::int64_t last) {
  // Written as a negated test so that NaN gives 0. The range is settled in floats first, because
  // casting a float that does not fit the integer is undefined.
  if (!(v > 0)) return 0;
  if (v >= static_cast<float>(last)) return last;
  return static_cast<std::int64_t>(v);
}

// a weighs the right-hand column (p10, p11) and b the lower row (p01, p11).
inline float mix2(float p00, float p10, float p01, float p11, float a, float b) {
  return (p00 + (p10 - p00) * a) * (1 - b) + (p01 + (p11 - p01) * a) * b;
}

inline float unit_clamp(float c) {
  return c > 0 ? (c < 1 ? c : 1) : 0;
}

// Full-range BT.709 without black-level offset; u and v already centred.
inline Rgb to_rgb(float y, float u, float v, float inv255) {
  // Strong chroma can push a channel out of range, hence the clamp: y = 200 and v = 50 give a red
  // of 278.74, which becomes 1.
  return {unit_clamp((y + 1.5748f * v) * inv255),
          unit_clamp((y - 0.1873f * u - 0.4681f * v) * inv255),
          unit_clamp((y + 1.8556f * u) * inv255)};
}

inline float dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Turns warped face coordinates, -1 to 1 across the face, into a direction that is not of unit
// length. Equal steps in u are equal angles: u = 0.5 is 22.5 degrees, a tangent of about 0.414.
// Values slightly past 1 are valid and point beyond the border, which edge_tap_rgb relies on.
inline Vec3 face_direction(const EacFace& face, float u, float v) {
  const float tu = std::tan(u * kQuarterPi);
  const float tv = std::tan(v * kQuarterPi);
  Vec3 d;
  for (int k = 0; k < 3; ++k) d[k] = face.forward[k] + face.right[k] * tu + face.down[k] * tv;
  return d;
}

// A zero vector comes back unchanged instead of being divided by zero.
inline Vec3 normalised(Vec3 d) {
  const float len2 = dot(d, d);
  if (len2 > 0) {
    const float inv = 1.0f / std::sqrt(len2);
    d = {d[0] * inv, d[1] * inv, d[2] * inv};
  }
  return d;
}

// The inverse of the tangent step in face_direction, so 1 maps to 1. The polynomial is used only
// up to 1 in size; steeper values take the library function.
inline float warp(float t) {
  return (std::fabs(t) <= 1 ? kelo::proj::atan_poly(t) : std::atan(t)) * kelo::proj::kFourOverPi;
}

// Where the geometry of one face lies in its track's frame.
struct FaceRect {
  const EacFace* face;
  float x0;
  float top;
  float side;
  // Half open: with x0 = 0 and side = 100, texel 99 is inside and texel 100 is not.
  bool contains(float p, float q) const {
    return p >= x0 && p < x0 + side && q >= top && q < top + side;
  }
};

// One texel at integer position (p, q) of the face's track; off the face, the face is
// extended past its border and the direction refound on the face that holds it.
Rgb edge_tap_rgb(const EacLayout& layout, const Frames& frames, const FaceRect& r, float p,
                 float q) {
  // The centre of the texel, where the luma weights are 0 and the read returns that texel's luma
  // unmixed.
  const float px = p + 0.5f;
  const float py = q + 0.5f;
  if (r.contains(p, q)) return sample_track_rgb_fast(frames, r.face->track, px, py);
  // Back to warped units: with x0 = 0 and side = 100, texel -1 has its centre at -0.5 and gives u
  // = -1.01, just over the border.
  const float u = (px - r.x0) / r.side * 2 - 1;
  const float v = (py - r.top) / r.side * 2 - 1;
  std::uint8_t hint = kelo::proj::kNoFace;
  const auto hit =
      kelo::proj::direction_to_face_hinted(layout, face_direction(*r.face, u, v), hint);
  if (!hit) return {};
  return sample_track_rgb_fast(frames, hit->face->track, hit->x, hit->y);
}

struct EdgeColour {
  Rgb edge;    // the colour extrapolated half a texel outwards, to the edge itself
  Rgb spread;  // how much the colour changes over the two texels read
};

// The colour at the edge point as seen on `face`, read from its outermost two texels.
std::optional<EdgeColour> edge_colour_probe(const EacLayout& layout, const Frames& frames,
                                            const EacFace& face, const Vec3& point) {
  // A point behind the face, or almost at right angles to its axis, has no usable projection, and
  // the divisions below need f well above 0.
  const float f = dot(point, face.forward);
  if (!(f > 0.0001f)) return std::nullopt;
  float u = warp(dot(point, face.right) / f);
  float v = warp(dot(point, face.down) / f);
  const bool along_u = std::fabs(u) >= std::fabs(v);
  const float other = along_u ? v : u;
  // Only the coordinate running along the edge has to lie on the face; the one across it is
  // replaced in read.
  if (!(other >= -1 && other <= 1)) return std::nullopt;
  const float s = (along_u ? u : v) < 0 ? -1.0f : 1.0f;

  const auto side = static_cast<float>(layout.side);
  const auto x0 = static_cast<float>(kelo::proj::face_left(layout, face));
  const auto top = static_cast<float>(kelo::proj::face_top(layout));
  // Sets the coordinate across the edge to inset half-texels inside the border and leaves the
  // other alone. With side = 100, insets 1 and 3 give 0.99 and 0.97, the centres of the last two
  // texels at 99.5 and 98.5.
  const auto read = [&](float inset) {
    (along_u ? u : v) = s * (1 - inset / side);
    return sample_track_rgb_fast(frames, face.track, x0 + side / 2 + u * side / 2,
                                 top + side / 2 + v * side / 2);
  };
  const Rgb c1 = read(1);
  const Rgb c2 = read(3);
  EdgeColour out;
  for (int k = 0; k < 3; ++k) {
    // A straight line through the two texels, carried on to the border: 0.6 and then 0.4 further
    // in give 0.7. The result may leave 0 to 1, so the final colour is clamped later.
    out.edge[k] = 1.5f * c1[k] - 0.5f * c2[k];
    out.spread[k] = std::fabs(c1[k] - c2[k]);
  }
  return out;
}

// Near an edge: the base colour with taps across the edge, moved towards the neighbour's.
Rgb edge_band_rgb(const EacLayout& layout, const Frames& frames, const kelo::proj::HintedHit& hit,
                  float e) {
  if (!std::isfinite(hit.x) || !std::isfinite(hit.y)) return {};
  const FaceRect r{hit.face, static_cast<float>(hit.x0), static_cast<float>(hit.top),
                   static_cast<float>(layout.side)};
  const float i = std::floor(hit.x - 0.5f);
  const float j = std::floor(hit.y - 0.5f);
  Rgb base;
  // Two opposite corners inside the rectangle mean all four luma taps are, so one ordinary read is
  // enough.
  if (r.contains(i, j) && r.contains(i + 1, j + 1)) {
    base = sample_track_rgb_fast(frames, hit.face->track, hit.x, hit.y);
  } else {
    // Otherwise each tap is fetched by itself, possibly from another face or track, and mixed with
    // the usual bilinear weights.
    const float a = hit.x - 0.5f - i;
    const float b = hit.y - 0.5f - j;
    const Rgb c00 = edge_tap_rgb(layout, frames, r, i, j);
    const Rgb c10 = edge_tap_rgb(layout, frames, r, i + 1, j);
    const Rgb c01 = edge_tap_rgb(layout, frames, r, i, j + 1);
    const Rgb c11 = edge_tap_rgb(layout, frames, r, i + 1, j + 1);
    for (int k = 0; k < 3; ++k) base[k] = mix2(c00[k], c10[k], c01[k], c11[k], a, b);
  }

  const EacFace& face = *hit.face;
  const bool along_u = std::fabs(hit.v) <= std::fabs(hit.u);
  const float s = (along_u ? hit.u : hit.v) < 0 ? -1.0f : 1.0f;
  const Vec3& axis_dir = along_u ? face.right : face.down;
  // Points out of the face through its nearest edge; the neighbour is the face whose forward axis
  // agrees with it best.
  const Vec3 axis{s * axis_dir[0], s * axis_dir[1], s * axis_dir[2]};
  const EacFace* neighbour = nullptr;
  float best = -2;
  for (const EacFace& other : layout.faces) {
    if (&other == &face) continue;
    const float d = dot(other.forward, axis);
    if (d >= best) {
      best = d;
      neighbour = &other;
    }
  }
  // Without a face within about 26 degrees of that axis there is nothing to match against, and the
  // colour stays uncorrected.
  if (neighbour == nullptr || !(best > 0.9f)) return base;

  // Half a texel inside the border, 0.99 for a side of 100. Both faces are then probed at this
  // same point, so their edge colours can be compared.
  const float edge = s * (1 - 1 / r.side);
  const Vec3 point =
      normalised(face_direction(face, along_u ? edge : hit.u, along_u ? hit.v : edge));
  const auto mine = edge_colour_probe(layout, frames, face, point);
  if (!mine) return base;
  const auto theirs = edge_colour_probe(layout, frames, *neighbour, point);
  if (!theirs) return base;

  // Half the correction at the edge itself, falling to none at the inner limit of the band so that
  // no step shows there: e = 0.015 gives 0.25.
  const float w = 0.5f * (1 - e / kEdgeBand);
  Rgb out;
  for (int k = 0; k < 3; ++k) {
    const float delta = theirs->edge[k] - mine->edge[k];
    // A difference that the picture's own gradient accounts for is left alone. With delta = 0.2
    // and spreads of 0.04 and 0.08 the excess is 0.14, and at w = 0.5 the colour moves by 0.07.
    const float excess = std::fabs(delta) - (mine->spread[k] + theirs->spread[k]) / 2;
    const float correction = excess > 0 ? std::copysign(excess * w, delta) : 0;
    out[k] = unit_clamp(base[k] + correction);
  }
  return out;
}

}  // namespace

// The frame must have pixels and a full buffer; that is checked by the callers, not here.
Rgb nv12_bilinear_rgb(const Nv12Frame& frame, float x, float y) {
  const std::int64_t w = frame.width;
  const std::int64_t h = frame.height;
  const std::uint8_t* luma = frame.data.data();

  // Texel centres lie at half positions: x = 10.75 mixes columns 10 and 11 with a = 0.25. The
  // weights come from the unclamped floor, which does no harm at a border, since both taps then
  // clamp to the same texel.
  const float fi = std::floor(x - 0.5f);
  const float fj = std::floor(y - 0.5f);
  const float a = x - 0.5f - fi;
  const float b = y - 0.5f - fj;
  const std::int64_t i0 = clamp_tap(fi, w - 1);
  const std::int64_t i1 = clamp_tap(fi + 1, w - 1);
  const std::int64_t j0 = clamp_tap(fj, h - 1);
  const std::int64_t j1 = clamp_tap(fj + 1, h - 1);
  const float luma_mix =
      mix2(luma[j0 * w + i0], luma[j0 * w + i1], luma[j1 * w + i0], luma[j1 * w + i1], a, b);

  const std::int64_t cw = chroma_width(frame);
  // The chroma plane follows the luma directly, as rows of interleaved U and V bytes; a width of 5
  // has chroma rows of 6 bytes.
  const std::uint8_t* chroma = luma + w * h;
  const std::int64_t row = 2 * cw;
  // Chroma has half the resolution, with each sample centred between two luma columns: x = 10
  // gives 4.5, an even mix of pairs 4 and 5.
  const float cx = x * 0.5f - 0.5f;
  const float cy = y * 0.5f - 0.5f;
  const float fci = std::floor(cx);
  const float fcj = std::floor(cy);
  const float ca = cx - fci;
  const float cb = cy - fcj;
  const std::int64_t ci0 = clamp_tap(fci, cw - 1);
  const std::int64_t ci1 = clamp_tap(fci + 1, cw - 1);
  const std::int64_t cj0 = clamp_tap(fcj, chroma_height(frame) - 1);
  const std::int64_t cj1 = clamp_tap(fcj + 1, chroma_height(frame) - 1);
  const std::uint8_t* r0 = chroma + cj0 * row;
  const std::uint8_t* r1 = chroma + cj1 * row;
  const float u = mix2(r0[2 * ci0], r0[2 * ci1], r1[2 * ci0], r1[2 * ci1], ca, cb) - 128;
  const float v =
      mix2(r0[2 * ci0 + 1], r0[2 * ci1 + 1], r1[2 * ci0 + 1], r1[2 * ci1 + 1], ca, cb) - 128;
  return to_rgb(luma_mix, u, v, 1.0f / 255);
}

Rgb sample_track_rgb(const Frames& frames, std::uint64_t track, float x, float y) {
  const Nv12Frame* f = frame_for(frames, track);
  if (f == nullptr || !has_pixels(*f)) return {};
  return nv12_bilinear_rgb(*f, x, y);
}

Rgb sample_track_rgb_fast(const Frames& frames, std::uint64_t track, float x, float y) {
  const Nv12Frame* f = frame_for(frames, track);
  if (f == nullptr || !has_pixels(*f)) return {};
  const float fi = std::floor(x - 0.5f);
  const float fj = std::floor(y - 0.5f);
  const float cx = x * 0.5f - 0.5f;
  const float cy = y * 0.5f - 0.5f;
  const float fci = std::floor(cx);
  const float fcj = std::floor(cy);
  const auto w = static_cast<float>(f->width);
  const auto h = static_cast<float>(f->height);
  const auto cw = static_cast<float>(chroma_width(*f));
  const auto ch = static_cast<float>(chroma_height(*f));
  // All in floats, so that NaN and far positions take the clamping path.
  if (!(fi >= 0 && fj >= 0 && fi + 1 < w && fj + 1 < h && fci >= 0 && fcj >= 0 && fci + 1 < cw &&
        fcj + 1 < ch))
    return nv12_bilinear_rgb(*f, x, y);

  const std::size_t stride = f->width;
  // The test above has shown these indices to be non-negative with a further texel to the right
  // and below, so the casts are defined and all taps lie in the frame.
  const std::uint8_t* l0 =
      f->data.data() + static_cast<std::size_t>(fj) * stride + static_cast<std::size_t>(fi);
  const std::uint8_t* l1 = l0 + stride;
  const float a = x - 0.5f - fi;
  const float b = y - 0.5f - fj;
  const float luma = mix2(l0[0], l0[1], l1[0], l1[1], a, b);

  const std::size_t row = 2 * static_cast<std::size_t>(chroma_width(*f));
  const std::uint8_t* c0 = f->data.data() + stride * f->height +
                           static_cast<std::size_t>(fcj) * row + 2 * static_cast<std::size_t>(fci);
  const std::uint8_t* c1 = c0 + row;
  const float ca = cx - fci;
  const float cb = cy - fcj;
  // U and V alternate, so the next U is two bytes on.
  const float u = mix2(c0[0], c0[2], c1[0], c1[2], ca, cb) - 128;
  const float v = mix2(c0[1], c0[3], c1[1], c1[3], ca, cb) - 128;
  // TapRun::colours uses the same factor, and the two have to stay equal for batched and single
  // pixels to match.
  return to_rgb(luma, u, v, 0.003921569f);
}

Rgb sample_eac_direction(const EacLayout& layout, const Frames& frames, Vec3 unit_direction,
                         const StitchInput& stitch) {
  const kelo::proj::FaceHit hit = kelo::proj::direction_to_face(layout, unit_direction);
  if (hit.face_id == kelo::proj::kNoFace) return {};
  std::uint8_t hint = kelo::proj::kNoFace;
  const SeamOffset* seam =
      hit.face_id < stitch.offsets.size() ? &stitch.offsets[hit.face_id] : nullptr;
  const EacFace* face = kelo::proj::eac_face_placement(layout, hit.face_id);
  // Faces without a measured seam have nothing to shift.
  if (seam == nullptr || !seam->present || face == nullptr)
    return sample_eac_edge_aware(layout, frames, unit_direction, hint);

  const float g = seam_overlap_width(unit_direction, stitch.profile);
  const float half = g / 2;
  // At least 1, because the blend below divides by it even when the overlap is empty.
  const float l = std::fmax(half, 1.0f);
  // The length of the fade in pixels, taking the face as 90 degrees wide: a side of 960 gives 200.
  const float m = static_cast<float>(layout.side) * 18.75f / 90;
  // Pixels to the right of the point half an overlap before the seam. With the seam at 480 and g =
  // 20, f is 0 at 470, the blend begins at 460 and the fade ends at 670 for a side of 960.
  const float f =
      (hit.x - static_cast<float>(kelo::proj::face_left(layout, *face))) - (seam->position - half);
  if (!(f >= -l && f < m)) return sample_eac_edge_aware(layout, frames, unit_direction, hint);
  // The shift shrinks evenly to nothing: with g = 20 and m = 200, f = 50 reads 15 pixels on.
  if (f >= 0) return sample_track_rgb(frames, hit.track, hit.x + g * (1 - f / m), hit.y);

  // Inside the overlap strip itself: from the picture as it is to the one g pixels on.
  const float t = (f + l) / l;
  // t rises from 0 at f = -l to 1 at f = 0, where the blend meets the fully shifted read above
  // without a step.
  const Rgb a = sample_track_rgb(frames, hit.track, hit.x, hit.y);
  const Rgb b = sample_track_rgb(frames, hit.track, hit.x + g, hit.y);
  return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

Rgb sample_eac_edge_aware(const EacLayout& layout, const Frames& frames, Vec3 direction,
                          std::uint8_t& hint) {
  const auto hit = kelo::proj::direction_to_face_hinted(layout, direction, hint);
  if (!hit) return {};
  // Distance to the nearest face edge in warped units: u = 0.98 and v = 0.3 give 0.02, inside the
  // band. On a face 1000 pixels wide the band is 15 pixels deep.
  const float e = 1 - std::fmax(std::fabs(hit->u), std::fabs(hit->v));
  if (e >= kEdgeBand) return sample_track_rgb_fast(frames, hit->face->track, hit->x, hit->y);
  return edge_band_rgb(layout, frames, *hit, e);
}

}  // namespace vexo
