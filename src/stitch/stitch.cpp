#include "stitch/stitch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/parallel_for.h"
#include "base/platform.h"
#include "kelo-proj/eac.h"
#include "stitch/column_rays.h"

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
constexpr std::size_t kMaxWorkers = 8;

// A pixel coordinate truncated towards zero, NaN as 0 and the far values saturated; the
// luma accessor then clamps it into the frame.
std::int64_t pixel_index(float v) {
  if (!(v == v)) return 0;
  constexpr float kFar = 9.0e18f;
  if (v >= kFar) return std::numeric_limits<std::int64_t>::max();
  if (v <= -kFar) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// The sums of a candidate's pairs. The values are bytes, so integer sums are exact (at most
// 96 × 24 pairs of products below 2^16) and, turned into doubles, equal what summing the
// values in double precision in any order gives.
// The same over one row's pairs (at most 24 of them), kept narrow enough for registers.
struct RowSums {
  std::uint32_t n = 0, a = 0, b = 0, aa = 0, bb = 0, ab = 0;
  void add(std::uint32_t x, std::uint32_t y) {
    n += 1;
    a += x;
    b += y;
    aa += x * x;
    bb += y * y;
    ab += x * y;
  }
};

struct Pairs {
  std::uint64_t n = 0, a = 0, b = 0, aa = 0, bb = 0, ab = 0;
  void add(std::uint32_t x, std::uint32_t y) {
    n += 1;
    a += x;
    b += y;
    aa += x * x;
    bb += y * y;
    ab += x * y;
  }
  void add(const RowSums& row) {
    n += row.n;
    a += row.a;
    b += row.b;
    aa += row.aa;
    bb += row.bb;
    ab += row.ab;
  }
  // The correlation of the two sides, when there are enough pairs with enough contrast.
  std::optional<float> score() const {
    const auto dn = static_cast<double>(n);
    if (dn < kMinPairs) return std::nullopt;
    const auto da = static_cast<double>(a);
    const auto db = static_cast<double>(b);
    const double var_a = static_cast<double>(aa) - da * da / dn;
    const double var_b = static_cast<double>(bb) - db * db / dn;
    if (!(var_a >= kMinVariancePerPair * dn && var_b >= kMinVariancePerPair * dn))
      return std::nullopt;
    return static_cast<float>((static_cast<double>(ab) - da * db / dn) / std::sqrt(var_a * var_b));
  }
};

// What stays the same for every candidate of every face: the search range and the pair
// spacing, all derived from the side.
struct Search {
  float side = 0;
  float first = 0;  // the first candidate, pixels from the face's left edge
  float reach = 0;  // the pairs start this far before the candidate column
  float pitch = 0;  // between the starts of two pairs
  std::size_t candidates = 0;
};

Search search_for(const EacLayout& layout) {
  Search s;
  s.side = static_cast<float>(layout.side);
  s.first = s.side / 2 - kSearchFraction * s.side;
  const float last = s.side / 2 + kSearchFraction * s.side;
  s.reach = std::fmax(s.side / 34, 8.0f);
  s.pitch = s.reach / kPairsPerRow;
  while (s.first + static_cast<float>(s.candidates) <= last) ++s.candidates;
  return s;
}

// One of the sampled rows of a face's frame, the same for all its candidates.
struct Row {
  std::optional<float> tangent;  // of its warped y; nothing off the faces
  std::int64_t index = 0;
};

// One face to measure, with its frame and its rows.
struct FaceJob {
  const EacFace* face = nullptr;
  const Nv12Frame* frame = nullptr;
  std::array<Row, kRows> rows{};
};

FaceJob face_job(const EacLayout& layout, const EacFace& face, const Nv12Frame& frame) {
  FaceJob job{&face, &frame};
  const float row_pitch = std::fmax(static_cast<float>(frame.height) / kRows, 1.0f);
  for (int r = 0; r < kRows; ++r) {
    const float y = (static_cast<float>(r) + 0.5f) * row_pitch;
    job.rows[r] = {row_tangent(layout, y), pixel_index(y)};
  }
  return job;
}

// The luma at (x, row), read straight from the plane when it lies inside; the clamped
// accessor otherwise.
std::uint32_t luma(const Nv12Frame& frame, std::int64_t x, std::int64_t row) {
  if (x < frame.width && row < frame.height)
    return frame.data[static_cast<std::size_t>(row) * frame.width + static_cast<std::size_t>(x)];
  return static_cast<std::uint32_t>(kelo::video::nv12_luma_at(frame, x, row));
}

// The score of candidate k on one face: how well the picture the overlap width past each
// row's pair starts repeats the picture there.
std::optional<float> score_candidate(const EacLayout& layout, const Search& s, const FaceJob& job,
                                     const SeamProfile& profile, std::size_t k) {
  const EacFace& face = *job.face;
  const Nv12Frame& frame = *job.frame;
  const auto x0 = static_cast<float>(kelo::proj::face_left(layout, face));
  const float end = x0 + s.side;
  const float column = x0 + (s.first + static_cast<float>(k));
  const auto ray = column_ray(layout, face.track, column);
  if (!ray) return std::nullopt;

  // The pair starts are the same on every row; those before the face's edge never count.
  // Past it they are finite and non-negative, so truncating them is the pixel index.
  std::array<float, kPairsPerRow> starts{};
  std::array<std::int64_t, kPairsPerRow> start_index{};
  int count = 0;
  for (int j = 0; j < kPairsPerRow; ++j) {
    const float p = column - s.reach + static_cast<float>(j) * s.pitch;
    if (p < x0) continue;
    starts[count] = p;
    start_index[count] = pixel_index(p);
    ++count;
  }

  Pairs pairs;
  for (const Row& row : job.rows) {
    if (!row.tangent) continue;
    const float overlap = seam_overlap_width(texel_ray(*ray, *row.tangent), profile);
    if (!(overlap > 1)) continue;
    // Rounding keeps the starts in order, and so the far taps: no pair after the first one
    // reaching past the face counts, and none after the first whose far tap leaves the
    // plane lies inside it. Before that both taps are read straight from the row.
    int j = 0;
    if (row.index < frame.height) {
      const std::uint8_t* line =
          frame.data.data() + static_cast<std::size_t>(row.index) * frame.width;
      RowSums sums;
      for (; j < count; ++j) {
        const float q = starts[j] + overlap;
        if (q >= end) break;
        const auto far = static_cast<std::int64_t>(q);  // in [0, end): a plain truncation
        if (far >= frame.width) break;
        sums.add(line[start_index[j]], line[far]);
      }
      pairs.add(sums);
    }
    for (; j < count; ++j) {
      const float q = starts[j] + overlap;
      if (q >= end) break;
      pairs.add(luma(frame, start_index[j], row.index), luma(frame, pixel_index(q), row.index));
    }
  }
  return pairs.score();
}

// The face's position from its candidates' scores: the last candidate within the slack of
// the best, when the best is clear enough.
std::optional<float> pick_position(const Search& s, std::span<const std::optional<float>> scores) {
  float best = -std::numeric_limits<float>::infinity();
  for (const auto& score : scores)
    if (score && *score > best) best = *score;  // NaN scores never count
  if (!(best > kMinScore)) return std::nullopt;
  std::optional<float> chosen;
  for (std::size_t k = 0; k < scores.size(); ++k)
    if (scores[k] && *scores[k] >= best - kScoreSlack) chosen = s.first + static_cast<float>(k);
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
  return stitch_cube_face_seams(layout, frames, profile_bytes, profile_scale,
                                std::min(platform::core_count(), kMaxWorkers));
}

SeamScores seam_candidate_scores(const EacLayout& layout, const std::vector<Nv12Frame>& frames,
                                 std::span<const std::uint8_t> profile_bytes, float profile_scale,
                                 std::size_t threads) {
  const SeamProfile profile{profile_bytes, profile_scale};
  std::array<FaceJob, kSeamFaces.size()> jobs{};
  if (!profile.bytes.empty()) {
    for (std::size_t i = 0; i < kSeamFaces.size(); ++i) {
      const EacFace* face = kelo::proj::eac_face_placement(layout, kSeamFaces[i]);
      if (face == nullptr || face->track >= frames.size()) continue;
      const Nv12Frame& frame = frames[face->track];
      if (has_pixels(frame)) jobs[i] = face_job(layout, *face, frame);
    }
  }

  // Every (face, candidate) is scored on its own into its own slot, so the thread count
  // cannot change the result.
  const Search s = search_for(layout);
  SeamScores scores;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (jobs[i].face != nullptr) scores[i].resize(s.candidates);
  const auto score_one = [&](std::size_t t) {
    const std::size_t i = t / s.candidates;
    if (jobs[i].face != nullptr)
      scores[i][t % s.candidates] = score_candidate(layout, s, jobs[i], profile, t % s.candidates);
  };
  const std::size_t tasks = jobs.size() * s.candidates;
  // The tasks cannot throw; should the pool fail anyway, scoring inline keeps the result.
  if (!parallel_for(tasks, score_one, threads))
    for (std::size_t t = 0; t < tasks; ++t) score_one(t);
  return scores;
}

SeamOffsets stitch_cube_face_seams(const EacLayout& layout, const std::vector<Nv12Frame>& frames,
                                   std::span<const std::uint8_t> profile_bytes, float profile_scale,
                                   std::size_t threads) {
  const SeamScores scores =
      seam_candidate_scores(layout, frames, profile_bytes, profile_scale, threads);
  const Search s = search_for(layout);
  std::array<std::optional<float>, kSeamFaces.size()> found;
  for (std::size_t i = 0; i < scores.size(); ++i)
    if (!scores[i].empty()) found[i] = pick_position(s, scores[i]);
  return agree_seam_positions(found, s.side);
}

}  // namespace vexo
