// Measuring the seam on frames built with a known lens overlap: on each seam face the O
// columns after the seam repeat the O before it, and the profile says O.

#include "stitch/stitch.h"

#include <gtest/gtest.h>

#include <map>

#include "kelo-video/eac_layout.h"

namespace vexo {
namespace {

using kelo::video::EacLayout;
using kelo::video::Nv12Frame;

// 784 = 3 × 256 + 2 × 8, which gives faces of 256 pixels; the expected columns below are measured
// within such a face.
constexpr std::uint32_t kWidth = 784;
constexpr std::uint32_t kHeight = 256;
constexpr int kOverlap = 24;

EacLayout band_layout() {
  return *kelo::video::eac_layout_for(kWidth, kHeight, 8, 272);
}

// The generator relies on unsigned wrap-around and is fully determined by the seed, so each run
// sees the same picture. Random luma matters because unrelated columns then hardly correlate,
// leaving the copied strip as the only strong match.
Nv12Frame noise_frame(std::uint32_t seed, bool flat) {
  Nv12Frame f;
  f.width = kWidth;
  f.height = kHeight;
  f.data = kelo::video::FrameBytes(kelo::video::nv12_frame_bytes(kWidth, kHeight));
  std::uint32_t s = seed;
  for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
    s = s * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods,
    // which could look like an overlap.
    f.data[i] = flat ? 120 : static_cast<std::uint8_t>(s >> 24);
  }
  // The rest of the buffer is the chroma plane, set to neutral grey.
  for (std::size_t i = std::size_t{kWidth} * kHeight; i < f.data.size(); ++i) f.data[i] = 128;
  return f;
}

// Frames whose seam faces (by id) repeat their picture past the given column.
std::vector<Nv12Frame> frames_with_seams(const EacLayout& layout,
                                         const std::map<std::uint8_t, int>& seams,
                                         bool flat = false) {
  std::vector<Nv12Frame> frames;
  // One frame per track, with different seeds so that the two pictures share nothing.
  frames.push_back(noise_frame(7, flat));
  frames.push_back(noise_frame(99, flat));
  for (const auto& [id, column] : seams) {
    const auto& face = layout.faces[id];
    Nv12Frame& f = frames[face.track];
    // The column counts from the face's left edge and must be at least kOverlap, or the copy would
    // read from outside the face.
    const std::size_t s = kelo::proj::face_left(layout, face) + column;
    // Source columns s - 24 to s - 1 and target columns s to s + 23 never overlap, so the order of
    // copying does not matter.
    for (std::size_t y = 0; y < kHeight; ++y)
      for (int k = 0; k < kOverlap; ++k)
        f.data[y * kWidth + s + k] = f.data[y * kWidth + s - kOverlap + k];
  }
  return frames;
}

TEST(SeamMeasurement, FindsTheColumnPastWhichThePictureRepeats) {
  const EacLayout layout = band_layout();
  const std::uint8_t profile[] = {12, 12, 12, 12, 12, 12, 12, 12};  // × 2 = the overlap
  struct Case {
    const char* name;
    std::map<std::uint8_t, int> seams;
    std::map<std::uint8_t, float> want;  // face id -> position; the others absent
    bool flat = false;
    bool empty_profile = false;
    bool one_track = false;
  };
  // The search covers 9% of the side around the middle, 128 ± 23, so roughly columns 105 to 151.
  // Seams at 106 and 150 are still found and average to 128, while one at 176 repeats a strip
  // starting at 152, already outside. With two faces found, 125 and 133 give 129 on all four.
  const Case cases[] = {
      {"all four faces",
       {{0, 131}, {2, 131}, {3, 131}, {5, 131}},
       {{0, 131}, {2, 131}, {3, 131}, {5, 131}}},
      {"a single face keeps its own", {{2, 120}}, {{2, 120}}},
      {"two faces give both their mean, and all four faces",
       {{0, 125}, {5, 133}},
       {{0, 129}, {2, 129}, {3, 129}, {5, 129}}},
      {"turned faces of the second track", {{3, 110}}, {{3, 110}}},
      {"near the ends of the search",
       {{0, 106}, {2, 150}},
       {{0, 128}, {2, 128}, {3, 128}, {5, 128}}},
      {"a strip wholly past the search: nothing", {{2, 176}}, {}},
      {"no contrast", {{0, 131}, {2, 131}}, {}, true},
      {"no profile", {{0, 131}, {2, 131}}, {}, false, true},
      {"the second track missing",
       {{0, 125}, {2, 127}, {5, 140}},
       {{0, 126}, {2, 126}, {3, 126}, {5, 126}},
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Nv12Frame> frames = frames_with_seams(layout, c.seams, c.flat);
    // Removes the frame that face 5 lies in, so its seam at 140 cannot count and the result is the
    // mean of 125 and 127.
    if (c.one_track) frames.pop_back();
    const std::span<const std::uint8_t> bytes =
        c.empty_profile ? std::span<const std::uint8_t>{} : std::span{profile};
    const SeamOffsets got = stitch_cube_face_seams(layout, frames, bytes, 2.0f);
    for (std::uint8_t id = 0; id < 6; ++id) {
      const auto want = c.want.find(id);
      // Presence is asserted before the position is looked at, and for all six ids, so faces 1 and
      // 4, which carry no seam, must stay absent.
      ASSERT_EQ(got[id].present != 0, want != c.want.end()) << int{id};
      if (want != c.want.end()) {
        EXPECT_NEAR(got[id].position, want->second, 1.0) << int{id};
      }
    }
  }
}

TEST(SeamMeasurement, FacesAgreeOnTheMedian) {
  const float s = 100;
  struct Case {
    const char* name;
    // Slots follow the order 0, 2, 5, 3 rather than the id, so a value in the third slot belongs
    // to face 5.
    std::array<std::optional<float>, 4> found;  // faces 0, 2, 5, 3
    std::array<std::optional<float>, 6> want;   // by face id
  };
  const std::optional<float> none;
  // The median keeps one stray face from pulling the others: 52, 52, 52, 56 gives 52 where a plain
  // mean would give 53. With an even number found, the middle two are averaged, so 40 and 60 give
  // 50.
  const Case cases[] = {
      {"four: the mean of the middle two", {52, 52, 52, 56}, {52, none, 52, 52, none, 52}},
      {"three: the middle one, on all four", {58, 50, none, 54}, {54, none, 54, 54, none, 54}},
      {"two: their mean", {none, 40, 60, none}, {50, none, 50, 50, none, 50}},
      {"one stays alone", {none, none, 57, none}, {none, none, none, none, none, 57}},
      {"none", {none, none, none, none}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SeamOffsets got = agree_seam_positions(c.found, s);
    for (std::size_t id = 0; id < 6; ++id) {
      ASSERT_EQ(got[id].present != 0, c.want[id].has_value()) << id;
      if (c.want[id]) {
        EXPECT_FLOAT_EQ(got[id].position, *c.want[id]) << id;
      }
    }
  }
}

}  // namespace
}  // namespace vexo
