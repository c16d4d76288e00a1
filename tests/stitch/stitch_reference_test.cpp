// The measurement spreads its candidates over threads, splits each direction into a column
// and a row part, reads the plane directly and sums in integers. None of that may change a
// score: each must equal the plain computation in double precision, on any thread count.

#include <gtest/gtest.h>

#include <cmath>

#include "kelo-video/eac_layout.h"
#include "stitch/stitch.h"

namespace vexo {
namespace {

using kelo::video::EacLayout;
using kelo::video::Nv12Frame;

std::int64_t truncated(float v) {
  return static_cast<std::int64_t>(v);
}  // finite, >= 0 here

// The candidates' scores as plainly computed: every direction through texel_direction,
// every luma through the clamped accessor, the sums in double precision.
SeamScores plain_scores(const EacLayout& layout, const std::vector<Nv12Frame>& frames,
                        const SeamProfile& profile) {
  SeamScores scores;
  const auto side = static_cast<float>(layout.side);
  const float first = side / 2 - 0.09f * side, last = side / 2 + 0.09f * side;
  const float reach = std::fmax(side / 34, 8.0f), pitch = reach / 24;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& face = *kelo::proj::eac_face_placement(layout, kSeamFaces[i]);
    if (face.track >= frames.size() || profile.bytes.empty()) continue;
    const Nv12Frame& frame = frames[face.track];
    const auto x0 = static_cast<float>(kelo::proj::face_left(layout, face));
    const float row_pitch = std::fmax(static_cast<float>(frame.height) / 96, 1.0f);
    for (int k = 0; first + static_cast<float>(k) <= last; ++k) {
      std::optional<float>& score = scores[i].emplace_back();
      const float column = x0 + (first + static_cast<float>(k));
      double n = 0, a = 0, b = 0, aa = 0, bb = 0, ab = 0;
      for (int r = 0; r < 96; ++r) {
        const float y = (static_cast<float>(r) + 0.5f) * row_pitch;
        const auto d = kelo::proj::texel_direction(layout, face.track, column, y);
        if (!d) continue;
        const float o = seam_overlap_width(*d, profile);
        if (!(o > 1)) continue;
        for (int j = 0; j < 24; ++j) {
          const float p = column - reach + static_cast<float>(j) * pitch;
          if (p < x0 || p + o >= x0 + side) continue;
          const double va = kelo::video::nv12_luma_at(frame, truncated(p), truncated(y));
          const double vb = kelo::video::nv12_luma_at(frame, truncated(p + o), truncated(y));
          n += 1, a += va, b += vb, aa += va * va, bb += vb * vb, ab += va * vb;
        }
      }
      if (n < 200) continue;
      const double var_a = aa - a * a / n, var_b = bb - b * b / n;
      if (!(var_a >= 4 * n && var_b >= 4 * n)) continue;
      score = static_cast<float>((ab - a * b / n) / std::sqrt(var_a * var_b));
    }
  }
  return scores;
}

// Smooth stripes whose period differs per track, plus an optional repeat of `overlap`
// columns after column `seam` of every seam face: close scores over a wide range of
// candidates, where any change in the arithmetic would show in the last candidate picked.
Nv12Frame frame_for(const EacLayout& layout, std::uint32_t width, std::uint32_t height,
                    std::uint64_t track, int seam, int overlap) {
  Nv12Frame f;
  f.width = width;
  f.height = height;
  f.data = kelo::video::FrameBytes(kelo::video::nv12_frame_bytes(f.width, f.height));
  for (std::size_t i = 0; i < f.data.size(); ++i) f.data[i] = 128;
  std::uint32_t noise = 12345 + static_cast<std::uint32_t>(track);
  for (std::uint32_t y = 0; y < f.height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double wave = 90 * std::sin(x * (0.05 + 0.02 * track)) * std::cos(y * 0.03);
      f.data[std::size_t{y} * width + x] =
          static_cast<std::uint8_t>(128 + wave + static_cast<int>(noise >> 28));
    }
  if (seam < 0) return f;
  for (const auto& face : layout.faces) {
    if (face.track != track || (face.id != 0 && face.id != 2 && face.id != 3 && face.id != 5))
      continue;
    const std::size_t s = kelo::proj::face_left(layout, face) + static_cast<std::size_t>(seam);
    for (std::size_t y = 0; y < f.height; ++y)
      for (int k = 0; k < overlap && s + k < width; ++k)
        f.data[y * width + s + k] = f.data[y * width + s - overlap + k];
  }
  return f;
}

TEST(SeamMeasurement, EqualsThePlainMeasurementOnAnyThreadCount) {
  const EacLayout band = *kelo::video::eac_layout_for(784, 256, 8, 272);
  // Faces of 16 pixels: fewer rows than sampled, and pairs that start before the face.
  const EacLayout tiny = *kelo::video::eac_layout_for(52, 16, 2, 20);
  std::vector<std::uint8_t> varying(64), wide(64);
  for (std::size_t i = 0; i < varying.size(); ++i) {
    varying[i] = static_cast<std::uint8_t>(6 + i % 11);
    wide[i] = static_cast<std::uint8_t>(20 + i * 37 % 90);  // pairs reaching past the face
  }
  const std::vector<std::uint8_t> even(8, 12);
  const struct {
    const char* name;
    const EacLayout& layout;
    std::uint32_t width, height;  // of the frames; smaller than the band makes reads clamp
    int seam, overlap;
    const std::vector<std::uint8_t>& bytes;
    float scale;
  } cases[] = {
      {"repeat matching the profile", band, 784, 256, 131, 24, even, 2.0f},
      {"repeat, widths varying with the angle", band, 784, 256, 124, 13, varying, 1.0f},
      {"stripes alone, wide overlaps", band, 784, 256, -1, 0, wide, 1.0f},
      {"frames ending inside the last face", band, 660, 256, 131, 24, even, 2.0f},
      {"tiny faces", tiny, 52, 16, 8, 3, even, 0.25f},
      {"tiny frames shorter than their band", tiny, 52, 10, 8, 3, even, 0.25f},
  };
  int scored = 0, measured = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Nv12Frame> frames;
    for (std::uint64_t t = 0; t < 2; ++t)
      frames.push_back(frame_for(c.layout, c.width, c.height, t, c.seam, c.overlap));
    const SeamProfile profile{c.bytes, c.scale};
    const SeamScores want = plain_scores(c.layout, frames, profile);
    for (const auto& face : want)
      for (const auto& score : face) scored += score.has_value();
    const SeamOffsets one_thread = stitch_cube_face_seams(c.layout, frames, c.bytes, c.scale, 1);
    measured += any_seam_present(one_thread);
    for (const std::size_t threads : {1, 3, 8}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(seam_candidate_scores(c.layout, frames, c.bytes, c.scale, threads), want);
      EXPECT_EQ(stitch_cube_face_seams(c.layout, frames, c.bytes, c.scale, threads), one_thread);
    }
  }
  // The comparisons are not only between empty results.
  EXPECT_GT(scored, 500);
  EXPECT_GE(measured, 2);
}

}  // namespace
}  // namespace vexo
