// Directions to cube-face texels and back on the two-track layout: 784 × 256 bands, faces of
// 256 with 8-pixel borders (left edges 8, 264 and 520, top 0).

#include "kelo-proj/eac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "kelo-video/eac_layout.h"

namespace kelo::proj {
namespace {

// Checks the mapping from directions to positions on the cube faces and back, all on one small
// layout whose width is 8 + 3 × 256 + 8 = 784. Tables of hand-worked cases first pin face edges,
// centres, ties and inputs that reach no face. Generated directions then go to a texel and back,
// and the plain lookup serves as the reference for the hinted one, so a fault in the plain lookup
// can show up in both places. Each test builds its own layout and shares no state with the others.
EacLayout band_layout() {
  return *kelo::video::eac_layout_for(784, 256, 8, 272);
}

// Deterministic directions spread over the sphere, not all of unit length.
std::vector<Vec3> many_directions(int count) {
  std::vector<Vec3> out;
  // A fixed seed gives the same directions on every run, so a failure can be repeated. The
  // unsigned product wraps modulo 2^32, which the generator relies on.
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly. Dividing by 2^24 gives 0 up to but not including 1,
    // and the rest stretches that to -1 up to 1: 8388608 becomes 0.5, then 0.
    return static_cast<float>(state >> 8) / 16777216.0f * 2 - 1;
  };
  while (static_cast<int>(out.size()) < count) {
    // Braces evaluate left to right, which fixes which draw becomes which component.
    const Vec3 d{next(), next(), next()};
    const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Keeping only points inside the unit ball avoids crowding towards the corners of the cube,
    // and dropping those within 0.1 of the centre keeps the length well away from zero. Scaled by
    // 3, lengths run from about 0.3 to 3.
    if (len2 > 0.01f && len2 <= 1) out.push_back({d[0] * 3, d[1] * 3, d[2] * 3});
  }
  return out;
}

// Needs a non-zero vector; the directions from many_directions meet that.
Vec3 unit(Vec3 d) {
  const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return {d[0] / n, d[1] / n, d[2] / n};
}

TEST(EacFaces, EdgesOfTheBand) {
  const EacLayout l = band_layout();
  EXPECT_EQ(face_left(l, l.faces[0]), 8u);
  EXPECT_EQ(face_left(l, l.faces[4]), 264u);
  EXPECT_EQ(face_left(l, l.faces[5]), 520u);
  for (std::uint8_t id = 0; id < 6; ++id) {
    const EacFace* face = eac_face_placement(l, id);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->id, id);
  }
  EXPECT_EQ(eac_face_placement(l, 6), nullptr);

  struct TopCase {
    std::uint32_t height, side, top;
  };
  // Faces are centred in the height, rounding down: (300 − 256) / 2 = 22 and (301 − 256) / 2 gives
  // 22 as well. A picture lower than its faces must give 0, where a plain unsigned subtraction
  // would wrap.
  for (const TopCase c : {TopCase{256, 256, 0}, TopCase{300, 256, 22}, TopCase{301, 256, 22},
                          TopCase{200, 256, 0}, TopCase{0, 256, 0}}) {
    EacLayout t = l;
    t.frame_height = c.height;
    t.side = c.side;
    EXPECT_EQ(face_top(t), c.top) << c.height;
  }
}

TEST(EacFaces, DirectionHits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Positions are linear in the angle, not in the tangent: tan(22.5°) is half of the 45° from
  // centre to edge, so it lands 0.5 × 128 = 64 pixels off centre, at x = 392 + 64 = 456 or y = 128
  // + 64 = 192.
  const float half = std::tan(3.14159265f / 8);  // warped 0.5
  struct Case {
    const char* name;
    Vec3 d;
    std::uint8_t face;
    std::uint64_t track;
    float x, y;
  };
  const Case cases[] = {
      {"front at the centre of face 1", {0, 0, 1}, 1, 0, 392, 128},
      {"length does not matter", {0, 0, 5}, 1, 0, 392, 128},
      {"left", {-1, 0, 0}, 0, 0, 136, 128},
      {"right", {1, 0, 0}, 2, 0, 648, 128},
      {"bottom", {0, -1, 0}, 3, 1, 136, 128},
      {"back", {0, 0, -1}, 4, 1, 392, 128},
      {"top", {0, 1, 0}, 5, 1, 648, 128},
      {"a quarter to the right on the front", {half, 0, 1}, 1, 0, 456, 128},
      {"a quarter down on the front", {0, -half, 1}, 1, 0, 392, 192},
      {"front/right tie to the later face", {1, 0, 1}, 2, 0, 520, 128},
      {"front/top tie to the later face", {0, 1, 1}, 5, 1, 776, 128},
      {"three-way tie", {1, 1, 1}, 5, 1, 776, 0},
  };
  const EacLayout l = band_layout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceHit hit = direction_to_face(l, c.d);
    EXPECT_EQ(hit.face_id, c.face);
    EXPECT_EQ(hit.track, c.track);
    EXPECT_NEAR(hit.x, c.x, 1e-3);
    EXPECT_NEAR(hit.y, c.y, 1e-3);
  }
  // One NaN component is enough to reach no face, even when another component would pick one.
  for (const Vec3 none : {Vec3{0, 0, 0}, Vec3{nan, 0, 1}, Vec3{0, nan, nan}})
    EXPECT_EQ(direction_to_face(l, none).face_id, kNoFace);
}

TEST(EacFaces, TexelDirections) {
  // Where two faces meet midway along an edge, two components are equal in size, and at unit
  // length each is 1/√2.
  const float r = 1 / std::sqrt(2.0f);
  struct Case {
    const char* name;
    std::uint64_t track;
    float x, y;
    std::optional<Vec3> d;
  };
  const Case cases[] = {
      {"centre of the front", 0, 392, 128, Vec3{0, 0, 1}},
      {"one past face 0 is the left edge of face 1", 0, 264, 128, Vec3{-r, 0, r}},
      {"first texel edge of the band", 0, 8, 128, Vec3{-r, 0, -r}},
      {"top edge of the back, turned a quarter", 1, 392, 0, Vec3{r, 0, -r}},
      {"one past the last column", 0, 776, 128, std::nullopt},
      {"the border before column 0", 0, 7.9f, 128, std::nullopt},
      {"below the faces", 0, 392, 256, std::nullopt},
      {"above the faces", 0, 392, -0.1f, std::nullopt},
      {"a track without faces", 2, 392, 128, std::nullopt},
      {"NaN", 0, std::numeric_limits<float>::quiet_NaN(), 128, std::nullopt},
  };
  const EacLayout l = band_layout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Vec3> d = texel_direction(l, c.track, c.x, c.y);
    // Once this holds, both sides have a direction or neither has, so the single check of d below
    // covers both.
    ASSERT_EQ(d.has_value(), c.d.has_value());
    if (!d) continue;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR((*d)[k], (*c.d)[k], 1e-5) << k;
  }

  EacLayout low = l;  // faces taller than the picture start at row 0
  // The height is now less than the side of 256. Row 0 must still be on the face and row 256 just
  // past it, so the top may not become negative or wrap.
  low.frame_height = 200;
  EXPECT_TRUE(texel_direction(low, 0, 392, 0).has_value());
  EXPECT_FALSE(texel_direction(low, 0, 392, 256).has_value());
}

TEST(EacFaces, DirectionsAndTexelsRoundTrip) {
  const EacLayout l = band_layout();
  for (const Vec3& d : many_directions(3000)) {
    const FaceHit hit = direction_to_face(l, d);
    ASSERT_NE(hit.face_id, kNoFace);
    const std::optional<Vec3> back = texel_direction(l, hit.track, hit.x, hit.y);
    ASSERT_TRUE(back.has_value()) << hit.x << " " << hit.y;
    // The way back yields unit vectors, while the generated directions have other lengths.
    const Vec3 u = unit(d);
    for (int k = 0; k < 3; ++k) ASSERT_NEAR((*back)[k], u[k], 2e-5);
    const FaceHit again = direction_to_face(l, *back);
    // Looser than the direction check because the unit is pixels: 90° over 256 pixels is about
    // 0.0061 radians each, so an error of 2e-5 is already about 0.003 pixel.
    EXPECT_NEAR(again.x, hit.x, 5e-3);
    EXPECT_NEAR(again.y, hit.y, 5e-3);
  }
}

TEST(EacFaces, PolynomialArctangentIsCloseOnTheUnitRange) {
  float worst = 0;
  // Steps of 0.001 over -1 to 1, both ends included, the range a coordinate on a cube face can
  // take.
  for (int i = -1000; i <= 1000; ++i) {
    const float t = static_cast<float>(i) / 1000;
    worst = std::fmax(worst, std::fabs(atan_poly(t) - std::atan(t)));
  }
  EXPECT_LT(worst, 2e-5f);
}

TEST(EacFaces, HintedLookupAgreesWithThePlainOne) {
  const EacLayout l = band_layout();
  // Hints: none, each face (right or wrong), a value past the faces.
  const std::uint8_t hints[] = {kNoFace, 0, 1, 2, 3, 4, 5, 6};
  for (const Vec3& d : many_directions(1500)) {
    const FaceHit plain = direction_to_face(l, d);
    for (const std::uint8_t start : hints) {
      // The lookup writes the face it found back into the hint, so each start value needs a fresh
      // copy.
      std::uint8_t hint = start;
      const std::optional<HintedHit> hit = direction_to_face_hinted(l, d, hint);
      ASSERT_TRUE(hit.has_value());
      ASSERT_EQ(hit->face->id, plain.face_id) << int{start};
      EXPECT_EQ(hint, plain.face_id);  // the table's index is the id
      EXPECT_NEAR(hit->x, plain.x, 0.01);
      EXPECT_NEAR(hit->y, plain.y, 0.01);
      EXPECT_EQ(hit->x0, face_left(l, *hit->face));
      EXPECT_EQ(hit->top, 0u);
      // u runs from -1 at the face's left edge to 1 at its right: on face 1, x = 392 gives (392 −
      // 264) / 128 − 1 = 0.
      EXPECT_NEAR(hit->u, (plain.x - hit->x0) / 128.0f - 1, 1e-4);
    }
  }
}

TEST(EacFaces, HintedSearchEdgeCases) {
  const EacLayout l = band_layout();
  struct Case {
    const char* name;
    Vec3 d;
    std::uint8_t hint;
    std::optional<std::uint8_t> face;
  };
  // A direction on the border of two faces also fits the hinted one. If that hint were taken, the
  // answer would depend on the previous lookup, so the tie must be settled by the full search.
  const Case cases[] = {
      {"a tie goes to the later face", {1, 0, 1}, kNoFace, 2},
      {"a hinted face at its very edge is searched again", {1, 0, 1}, 1, 2},
      {"a zero direction reaches no face", {0, 0, 0}, 1, std::nullopt},
      {"nor does a NaN one",
       {std::numeric_limits<float>::quiet_NaN(), 0, 0},
       kNoFace,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t hint = c.hint;
    const std::optional<HintedHit> hit = direction_to_face_hinted(l, c.d, hint);
    ASSERT_EQ(hit.has_value(), c.face.has_value());
    if (hit) {
      EXPECT_EQ(hit->face->id, *c.face);
      EXPECT_EQ(hint, *c.face);
    } else {
      EXPECT_EQ(hint, c.hint);  // a failed search leaves the hint alone
    }
  }
}

}  // namespace
}  // namespace kelo::proj
