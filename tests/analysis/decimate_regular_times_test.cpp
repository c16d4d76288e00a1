// The pyramid's decimation held to the walk on the series a logger writes: evenly spaced
// stamps (exact multiples, accumulated steps that drift, jitter, a pause, repeated stamps),
// with gaps, infinities, signed zeros and long runs of equal values, over views of every
// width up to the cap. One output is reused for all requests, so a point left over from an
// earlier, longer answer would show.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "analysis/decimate.h"

namespace vexo {
namespace {

using V = std::vector<double>;

bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

enum class Stamps { Multiples, Accumulated, Jitter, Pause, Repeats };

V make_times(Stamps kind, std::size_t n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double dt = 0.001 + 0.01 * unit(rng);
  const double start = unit(rng) * 1000.0 - 500.0;
  V t(n);
  double acc = start;
  for (std::size_t i = 0; i < n; ++i) {
    const double even = start + static_cast<double>(i) * dt;
    switch (kind) {
      case Stamps::Multiples:
        t[i] = even;
        break;
      case Stamps::Accumulated:
        t[i] = acc;
        acc += dt;
        break;
      case Stamps::Jitter:
        t[i] = even + dt * 1e-3 * (unit(rng) - 0.5);
        break;
      case Stamps::Pause:  // a stop of the logger a third of the way in
        t[i] = even + (i > n / 3 ? 500.0 * dt : 0.0);
        break;
      case Stamps::Repeats:  // pairs of equal stamps
        t[i] = start + static_cast<double>(i / 2) * dt;
        break;
    }
  }
  return t;
}

V make_values(std::size_t n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  V v(n);
  const int levels = 1 + static_cast<int>(rng() % 5);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = unit(rng);
    v[i] = r < 0.004   ? NAN
           : r < 0.005 ? (unit(rng) < 0.5 ? INFINITY : -INFINITY)
           : r < 0.02  ? (unit(rng) < 0.5 ? -0.0 : 0.0)
                       : std::floor(unit(rng) * levels) + (i / 5000 % 2 ? 0.5 : 0.0);
  }
  // A constant stretch, a gap longer than a column and a finite-free leaf-aligned run.
  const std::size_t a = rng() % n;
  std::fill(v.begin() + static_cast<std::ptrdiff_t>(a),
            v.begin() + static_cast<std::ptrdiff_t>(std::min(n, a + 20'000)), 2.0);
  const std::size_t b = rng() % n;
  std::fill(v.begin() + static_cast<std::ptrdiff_t>(b),
            v.begin() + static_cast<std::ptrdiff_t>(std::min(n, b + 5'000)), NAN);
  const std::size_t c = (rng() % n) / 64 * 64;
  std::fill(v.begin() + static_cast<std::ptrdiff_t>(c),
            v.begin() + static_cast<std::ptrdiff_t>(std::min(n, c + 640)), -INFINITY);
  return v;
}

TEST(DecimateRegularTimes, PyramidGivesExactlyThePointsOfTheWalk) {
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Decimation reused;
  std::size_t decimated = 0;
  for (const Stamps kind :
       {Stamps::Multiples, Stamps::Accumulated, Stamps::Jitter, Stamps::Pause, Stamps::Repeats}) {
    for (const std::size_t n : {3'000u, 70'001u, 400'000u}) {
      const V t = make_times(kind, n, rng);
      const V v = make_values(n, rng);
      const MinMaxPyramid pyramid = build_min_max_pyramid(v);
      for (int trial = 0; trial < 30; ++trial) {
        DecimationRequest req;
        const double len = t.back() - t.front();
        const double a = t.front() + len * (unit(rng) * 1.1 - 0.05);
        const double frac = trial % 3 == 0 ? 1.2 : trial % 3 == 1 ? 0.3 : 0.01;
        req.shift = trial % 2 ? 0.0 : (unit(rng) - 0.5) * len * 0.1;
        req.t0 = trial == 0 ? t.front() - 1.0 : a + req.shift;
        req.t1 = trial == 0 ? t.back() + 1.0 : req.t0 + len * frac * unit(rng);
        // Both clamps, and widths that do or do not divide the range evenly.
        req.width = trial == 1 ? 1 : trial == 2 ? 50'000 : 16 + static_cast<unsigned>(rng() % 8200);
        SCOPED_TRACE(::testing::Message() << "stamps " << static_cast<int>(kind) << " n " << n
                                        << " trial " << trial << " width " << req.width);
        const Decimation want = decimate_series_direct(t, v, req);
        decimate_series_into(pyramid, t, v, req, reused);
        ASSERT_EQ(reused.points.size(), want.points.size());
        for (std::size_t i = 0; i < want.points.size(); ++i) {
          ASSERT_TRUE(same(reused.points[i].x, want.points[i].x) &&
                      same(reused.points[i].y, want.points[i].y))
              << "point " << i;
        }
        EXPECT_TRUE(same(reused.visible_min, want.visible_min));
        EXPECT_TRUE(same(reused.visible_max, want.visible_max));
        decimated +=
            want.points.size() < padded_view_index_range(t, v, req.t0, req.t1, req.shift).size();
      }
    }
  }
  EXPECT_GT(decimated, 100u);  // most requests went through the columns
}

}  // namespace
}  // namespace vexo
