// The view's orientation, its rays, the light proxy's mapping and the picture size.

#include "video360/view_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vexo {
namespace {

void expect_near(Vec3 got, Vec3 want, float tol = 1e-5f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

TEST(ViewOutputSize, KeepsTheAspectWithinTheCapAndNeverBelowSixteen) {
  struct Case {
    std::uint32_t w, h;
    ViewOutputSize want;
  };
  // Sizes within 1280 x 720 stay as they are. Larger ones shrink by the tighter limit: for 1281 x
  // 721 that is 720 / 721, giving a width of 1279.2, cut to 1279. The minimum is applied after
  // scaling and may break the aspect: 16 x 2000 shrinks to about 5.8 x 720 and becomes 16 x 720.
  const Case cases[] = {
      {3840, 2160, {1280, 720}}, {100, 50, {100, 50}},
      {10, 10, {16, 16}},        {4000, 100, {1280, 32}},
      {0, 0, {16, 16}},          {16, 2000, {16, 720}},
      {1280, 720, {1280, 720}},  {0xFFFFFFFFu, 1, {1280, 16}},
      {1281, 721, {1279, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_EQ(view_output_size(c.w, c.h), c.want);
  }
}

TEST(ViewRotation, PositiveYawLooksRightAndPositivePitchLooksDown) {
  struct Case {
    float yaw, pitch;
    Vec3 forward;
  };
  // With +x right, +y up and +z ahead, a pitch of 30 turns the forward axis to (0, -0.5, 0.866).
  const float s30 = std::sin(30 * kViewDegToRad), c30 = std::cos(30 * kViewDegToRad);
  const Case cases[] = {
      {0, 0, {0, 0, 1}},
      {90, 0, {1, 0, 0}},
      {-90, 0, {-1, 0, 0}},
      {180, 0, {0, 0, -1}},
      {0, 30, {0, -s30, c30}},
      {0, -90, {0, 1, 0}},
      // pitch is applied in the turned frame: looking right, then down
      {90, 30, {c30, -s30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
    expect_near(rotate(view_rotation(c.yaw, c.pitch, std::nullopt), {0, 0, 1}), c.forward);
  }
  // The orientation applies after the view's own turn: O · V.
  const Quat half_turn{0, 0, 1, 0};
  expect_near(rotate(view_rotation(90, 0, half_turn), {0, 0, 1}), {-1, 0, 0});
  // Yaw keeps the horizon level: the view's right stays horizontal.
  expect_near(rotate(view_rotation(40, 25, std::nullopt), {1, 0, 0}),
              {std::cos(40 * kViewDegToRad), 0, -std::sin(40 * kViewDegToRad)});
}

TEST(RotationBetween, TurnsTheFirstDirectionOntoTheSecond) {
  // The pairs include equal and opposite directions, whose cross product is zero and gives no axis
  // to turn about, and vectors that aren't of unit length.
  const Vec3 pairs[][2] = {
      {{0, 1, 0}, {0, 1, 0}},  {{0, 1, 0}, {1, 1, 0}},  {{0, 2, 0}, {0, 0, 3}},
      {{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -1, 0}}, {{0.2f, 0.9f, -0.1f}, {-0.5f, 0.1f, 0.8f}},
  };
  for (const auto& p : pairs) {
    const Quat q = rotation_between(p[0], p[1]);
    const float n = std::sqrt(p[1][0] * p[1][0] + p[1][1] * p[1][1] + p[1][2] * p[1][2]);
    const float m = std::sqrt(p[0][0] * p[0][0] + p[0][1] * p[0][1] + p[0][2] * p[0][2]);
    // A rotation keeps lengths, so both vectors are scaled to length 1 before the comparison; only
    // their directions have to match.
    const Vec3 a{p[0][0] / m, p[0][1] / m, p[0][2] / m};
    expect_near(rotate(q, a), {p[1][0] / n, p[1][1] / n, p[1][2] / n});
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-5f);
  }
  // Equal directions must give exactly the identity, with no rounding allowed.
  EXPECT_EQ(rotation_between({0, 1, 0}, {0, 1, 0}), Quat{});
}

TEST(MountLevelOrientation, LevelsByGravityUnlessUnusableAndSkipsANullMount) {
  const float h15 = 15 * kViewDegToRad;
  // A quaternion holds half the angle, so a mount of 30 degrees about +z is (cos 15, 0, 0, sin
  // 15), about (0.966, 0, 0, 0.259).
  const Quat mount30{std::cos(h15), 0, 0, std::sin(h15)};
  struct Case {
    const char* name;
    float mount;
    std::optional<Vec3> gravity;
    std::optional<Quat> want;  // checked when `up` is absent
    std::optional<Vec3> up;    // where the orientation takes the camera's +y
  };
  const float s10 = std::sin(10 * kViewDegToRad), c10 = std::cos(10 * kViewDegToRad);
  const Case cases[] = {
      {"a tiny mount without gravity", 0.0005f, std::nullopt, std::nullopt, std::nullopt},
      {"no mount, no gravity", 0, std::nullopt, std::nullopt, std::nullopt},
      {"a mount without gravity", 30, std::nullopt, mount30, std::nullopt},
      {"upside down: the mount alone", 30, Vec3{0.1f, -0.9f, 0}, mount30, std::nullopt},
      {"a zero gravity: the mount alone", 30, Vec3{0, 0, 0}, mount30, std::nullopt},
      {"a zero gravity, no mount", 0, Vec3{0, 0, 0}, std::nullopt, std::nullopt},
      {"gravity straight up", 0, Vec3{0, 1, 0}, Quat{}, std::nullopt},
      {"a tilted camera", 0, Vec3{s10, c10, 0}, std::nullopt, Vec3{s10, c10, 0}},
      {"a long gravity sample is normalised", 0, Vec3{0, 0, 9.8f}, std::nullopt, Vec3{0, 0, 1}},
      // in the mounted frame the gravity lies along -y: too far down to level by
      {"turned onto its side by the mount", 90, Vec3{1, 0, 0},
       Quat{std::cos(45 * kViewDegToRad), 0, 0, std::sin(45 * kViewDegToRad)}, std::nullopt},
      // the mount turns the gravity back to straight up
      {"a mount that undoes the tilt", 90, Vec3{-1, 0, 0}, std::nullopt, Vec3{-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Quat> got = mount_level_orientation(c.mount, c.gravity);
    // With gravity in use, the check is where +y ends up: on the normalised gravity vector. Rows
    // with `up` leave `want` empty, and it isn't read for them.
    if (c.up) {
      ASSERT_TRUE(got.has_value());
      expect_near(rotate(*got, {0, 1, 0}), *c.up);
      continue;
    }
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    // Components are compared one by one, so the sign matters: the negated quaternion is the same
    // turn but would fail.
    EXPECT_NEAR(got->w, c.want->w, 1e-5f);
    EXPECT_NEAR(got->x, c.want->x, 1e-5f);
    EXPECT_NEAR(got->y, c.want->y, 1e-5f);
    EXPECT_NEAR(got->z, c.want->z, 1e-5f);
  }
}

TEST(CameraRays, StepFromPixelCentreToPixelCentreInTheTurnedFrame) {
  // fov 90: the tangent is 1; a 4 x 2 picture has an aspect of 0.5.
  const CameraRays flat = camera_rays({}, 90, 4, 2);
  // The picture plane at z = 1 spans -1 to 1 across and -0.5 to 0.5 down, so a pixel is 2 / 4 =
  // 0.5 wide. The first centre is half a pixel in from the top left: x = -1 + 0.25 and y = 0.5 -
  // 0.25.
  expect_near(flat.origin, {-0.75f, 0.25f, 1});
  expect_near(flat.dx, {0.5f, 0, 0});
  expect_near(flat.dy, {0, -0.5f, 0});
  const CameraRays right = camera_rays(view_rotation(90, 0, std::nullopt), 90, 4, 2);
  // Looking right takes z to x and x to -z, so the same origin (-0.75, 0.25, 1) becomes (1, 0.25,
  // 0.75).
  expect_near(right.origin, {1, 0.25f, 0.75f});
  expect_near(right.dx, {0, 0, -0.5f});
  expect_near(right.dy, {0, -0.5f, 0});
}

TEST(LrvPixel, FrontLensLeftRearLensRightEquidistant) {
  const float w = 512, h = 256;
  const float rim = kLrvFocal * h * 1.5707964f;  // 90 degrees off a lens axis
  const float r45 = kLrvFocal * h * 0.7853982f;
  struct Case {
    const char* name;
    Vec3 ray;
    float x, y;
  };
  // The lens centres are (128, 128) and (384, 128), and the distance from a centre is kLrvFocal ·
  // h times the angle off that lens's axis. A ray at (1, 0, -1) is 45 degrees off the rear axis
  // and lands r45 to the left of 384, because the rear lens sees left and right swapped. A ray at
  // exactly 90 degrees belongs to the front lens.
  const Case cases[] = {
      {"straight ahead", {0, 0, 1}, h / 2, h / 2},
      {"straight back", {0, 0, -1}, w - h / 2, h / 2},
      {"an unnormalised ray", {0, 0, 7}, h / 2, h / 2},
      {"right, at the front rim", {1, 0, 0}, h / 2 + rim, h / 2},
      {"up is up in the picture", {0, 1, 0}, h / 2, h / 2 - rim},
      {"right and back: left of the rear centre", {1, 0, -1}, w - h / 2 - r45, h / 2},
      {"left and back: right of the rear centre", {-1, 0, -1}, w - h / 2 + r45, h / 2},
      {"up and back", {0, 1, -1}, w - h / 2, h / 2 - r45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [x, y] = lrv_pixel(c.ray, w, h);
    EXPECT_NEAR(x, c.x, 1e-3f);
    EXPECT_NEAR(y, c.y, 1e-3f);
  }
}

}  // namespace
}  // namespace vexo
