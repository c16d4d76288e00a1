// Colours of NV12 frames at pixel positions and along cube-map directions, on small frames
// built here: the bilinear taps and their clamping, the fast path, the seam shift and the
// colour match across face edges.

#include "video360/samplers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "kelo-video/eac_layout.h"

namespace vexo {
namespace {

using kelo::proj::EacLayout;
using kelo::proj::Vec3;
using kelo::video::Nv12Frame;

struct Chroma {
  std::uint8_t u = 128, v = 128;
};

// Luma is requested first, row by row, then chroma in the same order; noise_frame draws from one
// generator in both callbacks and depends on this. Chroma rows are placed by the length
// nv12_chroma_row_bytes returns, not by w, and hold U before V.
Nv12Frame make_frame(std::uint32_t w, std::uint32_t h,
                     const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& luma,
                     const std::function<Chroma(std::uint32_t, std::uint32_t)>& chroma) {
  Nv12Frame f;
  f.width = w;
  f.height = h;
  f.data = kelo::video::FrameBytes(kelo::video::nv12_frame_bytes(w, h));
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) f.data[std::size_t{y} * w + x] = luma(x, y);
  const std::size_t row = kelo::video::nv12_chroma_row_bytes(w);
  for (std::uint32_t y = 0; y < kelo::video::nv12_chroma_rows(h); ++y)
    for (std::uint32_t x = 0; x < row / 2; ++x) {
      const Chroma c = chroma(x, y);
      f.data[std::size_t{w} * h + y * row + 2 * x] = c.u;
      f.data[std::size_t{w} * h + y * row + 2 * x + 1] = c.v;
    }
  return f;
}

Chroma neutral(std::uint32_t, std::uint32_t) {
  return {};
}

Nv12Frame noise_frame(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  std::uint32_t s = seed;
  // The state wraps modulo 2^32 and each call yields its top byte, because the low bits of such a
  // generator repeat after short periods. The same seed gives the same frame, so a failure can be
  // reproduced.
  const auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(s >> 24);
  };
  return make_frame(
      w, h, [&](std::uint32_t, std::uint32_t) { return next(); },
      [&](std::uint32_t, std::uint32_t) {
        // Braces evaluate left to right, so U takes the draw before V; arguments in a function
        // call would leave that order open.
        return Chroma{next(), next()};
      });
}

// Full-range BT.709 of luma y and centred chroma, clamped.
Rgb bt709(float y, float u, float v) {
  const auto c = [](float x) { return std::fmin(std::fmax(x / 255, 0.0f), 1.0f); };
  return {c(y + 1.5748f * v), c(y - 0.1873f * u - 0.4681f * v), c(y + 1.8556f * u)};
}

void expect_rgb(const Rgb& got, const Rgb& want, float tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "channel " << k;
}

TEST(Nv12Sampling, BilinearTapsAndBorders) {
  // Luma 10 + 20 x + 60 y; chroma pairs U = 128 + 10 cx, V = 128 - 10 cy.
  const Nv12Frame f = make_frame(
      4, 4, [](std::uint32_t x, std::uint32_t y) { return 10 + 20 * x + 60 * y; },
      [](std::uint32_t x, std::uint32_t y) {
        return Chroma{static_cast<std::uint8_t>(128 + 10 * x),
                      static_cast<std::uint8_t>(128 - 10 * y)};
      });
  struct Case {
    const char* name;
    float x, y;
    Rgb want;
  };
  // Texel centres lie at half-integer positions, and a chroma texel spans two luma texels, so its
  // centre falls on 1 or 3. At (2, 2) the luma taps are columns and rows 1 and 2: 10 + 20 · 1.5 +
  // 60 · 1.5 = 130. The chroma position 2 / 2 - 0.5 = 0.5 averages U to 133 and V to 123, hence 5
  // and -5.
  const Case cases[] = {
      {"the first texel exactly", 0.5f, 0.5f, bt709(10, 0, 0)},
      {"before the frame repeats the first texel", -5, -7, bt709(10, 0, 0)},
      {"past the frame repeats the last texel (blue clamped)", 100, 100, bt709(250, 10, -10)},
      {"half-way between two luma texels", 1.0f, 0.5f, bt709(20, 0, 0)},
      {"between four texels of both planes", 2.0f, 2.0f, bt709(130, 5, -5)},
      {"on a chroma texel centre", 1.0f, 3.0f, bt709(10 + 10 + 150, 0, -10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_rgb(nv12_bilinear_rgb(f, c.x, c.y), c.want, 1e-6f);
    Frames frames;
    frames.push_back(make_frame(
        4, 4, [](std::uint32_t x, std::uint32_t y) { return 10 + 20 * x + 60 * y; },
        [](std::uint32_t x, std::uint32_t y) {
          return Chroma{static_cast<std::uint8_t>(128 + 10 * x),
                        static_cast<std::uint8_t>(128 - 10 * y)};
        }));
    expect_rgb(sample_track_rgb_fast(frames, 0, c.x, c.y), c.want, 1e-6f);
  }
}

TEST(Nv12Sampling, FrameChoice) {
  const auto grey = [](std::uint8_t level) {
    return make_frame(
        4, 2, [level](std::uint32_t, std::uint32_t) { return level; }, neutral);
  };
  const auto frames_of = [&](std::initializer_list<int> kinds) {
    Frames out;
    for (const int k : kinds) {
      if (k == 0) {
        out.emplace_back();  // no pixels
      } else if (k == -1) {
        Nv12Frame cut = grey(50);
        // A 4 x 40 frame needs 160 luma bytes alone, but the buffer was sized for 4 x 2, which is
        // 12 bytes with chroma. The samplers have to notice this before they read.
        cut.height = 40;  // bytes for fewer rows than it claims
        out.push_back(std::move(cut));
      } else {
        out.push_back(grey(static_cast<std::uint8_t>(k)));
      }
    }
    return out;
  };
  struct Case {
    const char* name;
    Frames frames;
    std::uint64_t track;
    float level;  // 0: black
  };
  // An index past the list falls back to track 0, but a frame that exists and can't be read gives
  // black, even when track 0 holds 80.
  Case cases[] = {
      {"the track's own frame", frames_of({80, 160}), 1, 160},
      {"a missing track falls back to track 0", frames_of({80}), 3, 80},
      {"no frames at all", frames_of({}), 0, 0},
      {"a frame without pixels", frames_of({80, 0}), 1, 0},
      {"a frame whose bytes are short", frames_of({-1}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb want = bt709(c.level, 0, 0);
    expect_rgb(sample_track_rgb(c.frames, c.track, 2, 1), want, 1e-6f);
    expect_rgb(sample_track_rgb_fast(c.frames, c.track, 2, 1), want, 1e-6f);
  }
}

TEST(Nv12Sampling, FastPathEqualsTheClampedOne) {
  // The sizes cover an even frame, one with both sides odd and one with a single chroma pair,
  // where all chroma taps meet on the same texel.
  for (const auto& [w, h] : {std::pair{16u, 8u}, std::pair{7u, 5u}, std::pair{2u, 2u}}) {
    Frames frames;
    frames.push_back(noise_frame(w, h, w * 31 + h));
    // The scan starts and ends outside the frame, so both samplers are compared in the interior
    // and at clamped borders.
    for (float y = -1.5f; y < static_cast<float>(h) + 1.5f; y += 0.37f)
      for (float x = -1.5f; x < static_cast<float>(w) + 1.5f; x += 0.29f) {
        const Rgb a = nv12_bilinear_rgb(frames[0], x, y);
        const Rgb b = sample_track_rgb_fast(frames, 0, x, y);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(a[k], b[k], 1e-6f) << w << " " << x << " " << y;
      }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& [x, y] :
         {std::pair{nan, 1.0f}, std::pair{1.0f, inf}, std::pair{-inf, 1e30f}}) {
      const Rgb c = sample_track_rgb_fast(frames, 0, x, y);
      // A position that isn't finite may give any colour in range. Comparisons with NaN are false,
      // so a NaN channel fails here too.
      for (const float v : c) EXPECT_TRUE(v >= 0 && v <= 1);
    }
  }
}

// The two tracks of 784 × 256 with faces of 256 from x = 8: track 0 holds faces 0, 1, 2
// (left, front, right), track 1 faces 3, 4, 5 (bottom, back, top).
EacLayout band_layout() {
  // The width is 8 + 3 · 256 + 8 = 784, so the faces start at x = 8, 264 and 520. The result is
  // dereferenced unchecked, so these arguments must describe a layout that eac_layout_for accepts.
  return *kelo::video::eac_layout_for(784, 256, 8, 272);
}

// Each column of faces one uniform grey.
Frames column_greys(std::array<std::uint8_t, 3> track0, std::uint8_t track1) {
  Frames frames;
  frames.push_back(make_frame(
      784, 256,
      [track0](std::uint32_t x, std::uint32_t) {
        // The 8 pixel margins take the grey of the face beside them, so taps just past an outer
        // face edge bring in no other level.
        return track0[x < 264 ? 0 : x < 520 ? 1 : 2];
      },
      neutral));
  frames.push_back(make_frame(
      784, 256, [track1](std::uint32_t, std::uint32_t) { return track1; }, neutral));
  return frames;
}

// Face coordinates run from -1 to 1 in proportion to the angle: u = 1 is 45 degrees, whose tangent
// of 1 reaches the edge of the cube face. The result isn't normalised.
Vec3 on_face(const kelo::proj::EacFace& face, float u, float v) {
  const float tu = std::tan(u * 0.78539816f);
  const float tv = std::tan(v * 0.78539816f);
  Vec3 d;
  for (int k = 0; k < 3; ++k) d[k] = face.forward[k] + face.right[k] * tu + face.down[k] * tv;
  return d;
}

TEST(EdgeAwareSampler, MovesBothSidesHalfWayAtTheEdge) {
  const EacLayout l = band_layout();
  struct Case {
    const char* name;
    std::array<std::uint8_t, 3> track0;
    std::uint8_t track1;
    std::uint8_t face;
    float u, v;
    float want;  // luma
  };
  // At distance e from the edge each side moves w = 0.5 (1 - e / 0.03) of the difference
  // (uniform faces: nothing of it is explained by the texture).
  const Case cases[] = {
      {"identical colours: no correction", {100, 100, 100}, 100, 1, 0.995f, 0, 100},
      {"front towards the right face",
       {40, 100, 160},
       220,
       1,
       0.995f,
       0,
       100 + 60 * 0.5f * (1 - 0.005f / 0.03f)},
      {"half-way through the band", {40, 100, 160}, 220, 1, 0.985f, 0, 100 + 60 * 0.25f},
      {"right face towards the front",
       {40, 100, 160},
       220,
       2,
       -0.995f,
       0.2f,
       160 - 60 * 0.5f * (1 - 0.005f / 0.03f)},
      {"front towards the top face",
       {40, 100, 160},
       220,
       1,
       0.3f,
       -0.99f,
       100 + 120 * 0.5f * (1 - 0.01f / 0.03f)},
      {"outside the band: the plain sample", {40, 100, 160}, 220, 1, 0.96f, 0, 100},
  };
  // In the second case e = 1 - 0.995 = 0.005 and w = 0.5 · (1 - 0.005 / 0.03) = 0.4167, so the
  // front goes from 100 to 125; the right face at the same distance goes from 160 to 135. On the
  // edge both would meet at 130. At u = 0.96 the distance of 0.04 lies outside the band of 0.03.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frames frames = column_greys(c.track0, c.track1);
    // The colour mustn't depend on the starting hint, so it is tried with no face and with the
    // right one, each in a fresh variable.
    for (const std::uint8_t start : {kelo::proj::kNoFace, c.face}) {
      std::uint8_t hint = start;
      const Rgb got = sample_eac_edge_aware(l, frames, on_face(l.faces[c.face], c.u, c.v), hint);
      expect_rgb(got, bt709(c.want, 0, 0), 3e-4f);
    }
  }
}

TEST(EdgeAwareSampler, BlackOffTheFaces) {
  const EacLayout l = band_layout();
  const Frames frames = column_greys({40, 100, 160}, 220);
  std::uint8_t hint = kelo::proj::kNoFace;
  // A zero vector points at no face; the next check has a valid direction but no tracks. The
  // tolerance of 0 demands exact black.
  expect_rgb(sample_eac_edge_aware(l, frames, {0, 0, 0}, hint), {0, 0, 0}, 0);
  expect_rgb(sample_eac_edge_aware(l, Frames{}, {0, 0, 1}, hint), {0, 0, 0}, 0);
}

TEST(SeamAwareSampler, ShiftsPastTheSeamAndFadesOut) {
  const EacLayout l = band_layout();
  // A luma ramp of one level per pixel over face 2 (x0 = 520), so a shift reads as a level.
  Frames frames;
  frames.push_back(make_frame(
      784, 256,
      [](std::uint32_t x, std::uint32_t) {
        // The level is 20 at the face's left edge and saturates at x = 755. The cases sample
        // between about 638 and 700, so clamping can't hide a shift. Luma doesn't vary with y, so
        // only horizontal shifts show.
        return static_cast<std::uint8_t>(std::clamp<int>(static_cast<int>(x) - 500, 0, 255));
      },
      neutral));
  frames.push_back(make_frame(
      784, 256, [](std::uint32_t, std::uint32_t) { return 90; }, neutral));
  const std::uint8_t bytes[] = {4, 4, 4, 4, 4, 4, 4, 4};
  StitchInput stitch;
  stitch.offsets[2] = {1, 128};
  stitch.profile = {bytes, 2.0f};  // g = 8, h = 4, l = 4
  const float g = 8;
  const float m = 256 * 18.75f / 90;
  const float strip = 520 + 128 - 4;  // where the overlap strip starts
  struct Case {
    const char* name;
    float f;  // past the strip's start
    float shift;
    bool seam = true;
    bool profile = true;
  };
  const Case cases[] = {
      {"before the strip", -6, 0},
      {"at the strip's start", -4, 0},
      {"half-way through the strip: the mean", -2, g / 2},
      {"after the strip: the full overlap", 0, g},
      {"half-way through the fade", m / 2, g / 2},
      {"at the fade's end almost nothing", m - 0.01f, g * 0.01f / m},
      {"past the fade", m + 2, 0},
      {"no seam measured", 0, 0, false},
      {"an empty profile", 0, 0, true, false},
  };
  // The expected shift is 0 up to f = -4, 4 at -2 and the full 8 at 0, which is x = 644. It then
  // falls in a straight line over m = 53.33 pixels, with 4 left at f = 26.67. The last two cases
  // sit at f = 0, where a seam with a profile would shift by 8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StitchInput s = stitch;
    if (!c.seam) s.offsets = {};
    if (!c.profile) s.profile = {};
    const float x = strip + c.f;
    const float y = 100.5f;
    // The texel becomes a direction, goes through the cube path and is compared with the plain
    // sampler at the shifted texel. An error of one pixel is one level, about 0.004, well above
    // the tolerance.
    const auto d = kelo::proj::texel_direction(l, 0, x, y);
    ASSERT_TRUE(d.has_value());
    expect_rgb(sample_eac_direction(l, frames, *d, s), sample_track_rgb(frames, 0, x + c.shift, y),
               1e-4f);
  }
  expect_rgb(sample_eac_direction(l, frames, {0, 0, 0}, stitch), {0, 0, 0}, 0);
}

}  // namespace
}  // namespace vexo
