#include "stitch/stitch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kelo-proj/eac.h"

namespace vexo {
namespace {

using kelo::video::EacFace;
using kelo::video::EacLayout;
using kelo::video::Nv12Frame;

constexpr int kRows = 96;
constexpr int kPairsPerRow = 24;
constexpr double kMinPairs = 200;
constexpr double kMinVariancePerPair = 4;
constexpr float kMinScore = 0.55f;
constexpr float kScoreSlack = 0.01f;
constexpr float kSearchFraction = 0.09f;

// A pixel coordinate truncated towards zero, NaN as 0 and the far values saturated; the
// luma accessor then clamps it into the frame.
std::int64_t pixel_index(float v) {
  if (!(v == v)) return 0;
  constexpr float kFar = 9.0e18f;
  if (v >= kFar) return std::numeric_limits<std::int64_t>::max();
  if (v <= -kFar) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

struct Pairs {
  double n = 0, a = 0, b = 0, aa = 0, bb = 0, ab = 0;
  void add(double x, double y) {
    n += 1;
    a += x;
    b += y;
    aa += x * x;
    bb += y * y;
    ab += x * y;
  }
  // The correlation of the two sides, when there are enough pairs with enough contrast.
  std::optional<float> score() const {
    if (n < kMinPairs) return std::nullopt;
    const double var_a = aa - a * a / n;
    const double var_b = bb - b * b / n;
    if (!(var_a >= kMinVariancePerPair * n && var_b >= kMinVariancePerPair * n))
      return std::nullopt;
    return static_cast<float>((ab - a * b / n) / std::sqrt(var_a * var_b));
  }
};

// The column of one face past which the picture repeats what lies the overlap width before
// it, or nothing when no candidate stands out.
std::optional<float> measure_face(const EacLayout& layout, const EacFace& face,
                                  const Nv12Frame& frame, const SeamProfile& profile) {
  if (profile.bytes.empty()) return std::nullopt;
  const auto side = static_cast<float>(layout.side);
  const float first = side / 2 - kSearchFraction * side;
  const float last = side / 2 + kSearchFraction * side;
  const float reach = std::fmax(side / 34, 8.0f);
  const float pitch = reach / kPairsPerRow;
  const float row_pitch = std::fmax(static_cast<float>(frame.height) / kRows, 1.0f);
  const auto x0 = static_cast<float>(kelo::proj::face_left(layout, face));
  const float end = x0 + side;

  float best = -std::numeric_limits<float>::infinity();
  std::optional<float> chosen;
  // Scores are kept per candidate only to pick the last one close to the best.
  std::vector<std::pair<float, float>> scored;
  for (int k = 0; first + static_cast<float>(k) <= last; ++k) {
    const float c = first + static_cast<float>(k);
    const float column = x0 + c;
    Pairs pairs;
    for (int r = 0; r < kRows; ++r) {
      const float y = (static_cast<float>(r) + 0.5f) * row_pitch;
      const auto d = kelo::proj::texel_direction(layout, face.track, column, y);
      if (!d) continue;
      const float overlap = seam_overlap_width(*d, profile);
      if (!(overlap > 1)) continue;
      const std::int64_t row = pixel_index(y);
      for (int j = 0; j < kPairsPerRow; ++j) {
        const float p = column - reach + static_cast<float>(j) * pitch;
        if (p < x0 || p + overlap >= end) continue;
        pairs.add(kelo::video::nv12_luma_at(frame, pixel_index(p), row),
                  kelo::video::nv12_luma_at(frame, pixel_index(p + overlap), row));
      }
    }
    if (const auto s = pairs.score()) {
      scored.emplace_back(*s, c);
      if (*s > best) best = *s;  // NaN scores never count
    }
  }
  if (!(best > kMinScore)) return std::nullopt;
  for (const auto& [s, c] : scored)
    if (s >= best - kScoreSlack) chosen = c;
  return chosen;
}

bool has_pixels(const Nv12Frame& f) {
  return f.width != 0 && f.height != 0 &&
         f.data.size() >= kelo::video::nv12_frame_bytes(f.width, f.height);
}

}  // namespace

SeamOffsets agree_seam_positions(const std::array<std::optional<float>, 4>& found, float side) {
  SeamOffsets out{};
  std::array<float, 4> centred{};
  std::size_t count = 0;
  for (const auto& p : found)
    if (p) centred[count++] = *p - side / 2;
  if (count >= 2) {
    std::sort(centred.begin(), centred.begin() + static_cast<std::ptrdiff_t>(count));
    const float median =
        count % 2 == 1 ? centred[count / 2] : (centred[count / 2 - 1] + centred[count / 2]) / 2;
    for (const std::uint8_t id : kSeamFaces) out[id] = {1, median + side / 2};
  } else {
    for (std::size_t i = 0; i < found.size(); ++i)
      if (found[i]) out[kSeamFaces[i]] = {1, *found[i]};
  }
  return out;
}

SeamOffsets stitch_cube_face_seams(const EacLayout& layout, const std::vector<Nv12Frame>& frames,
                                   std::span<const std::uint8_t> profile_bytes,
                                   float profile_scale) {
  const SeamProfile profile{profile_bytes, profile_scale};
  std::array<std::optional<float>, 4> found;
  for (std::size_t i = 0; i < kSeamFaces.size(); ++i) {
    const EacFace* face = kelo::proj::eac_face_placement(layout, kSeamFaces[i]);
    if (face == nullptr || face->track >= frames.size()) continue;
    const Nv12Frame& frame = frames[face->track];
    if (!has_pixels(frame)) continue;
    found[i] = measure_face(layout, *face, frame, profile);
  }
  return agree_seam_positions(found, static_cast<float>(layout.side));
}

}  // namespace vexo
