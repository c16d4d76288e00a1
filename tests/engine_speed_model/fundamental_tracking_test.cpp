// The Viterbi search against every path of small cases, its jump limit and penalties, the
// refinement's bounds, and the memory it keeps on long tracks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "engine_speed_model/engine_frequencies.h"
#include "engine_speed_model/fundamental_tracker.h"

namespace vexo {
namespace {

using Combs = std::vector<std::optional<std::vector<float>>>;

constexpr double kDivisor = 0.04879016416943201;

FrequencyGrid log_grid(std::size_t count, double log_step, double f0 = 100.0) {
  FrequencyGrid g;
  g.log_step = log_step;
  for (std::size_t i = 0; i < count; ++i) {
    g.hz.push_back(f0 * std::exp(static_cast<double>(i) * log_step));
  }
  return g;
}

// The parabola refinement as written: offset within ±0.5 on inner points only.
double refined(const std::vector<float>& c, const FrequencyGrid& g, std::size_t i) {
  double offset = 0.0;
  if (i >= 1 && i + 1 < g.hz.size()) {
    const double den = double{c[i - 1]} - 2.0 * double{c[i]} + double{c[i + 1]};
    if (std::abs(den) > 1e-9) {
      offset = std::clamp(0.5 * (double{c[i - 1]} - double{c[i + 1]}) / den, -0.5, 0.5);
    }
  }
  return std::clamp(g.hz[i] * std::exp(offset * g.log_step), g.hz.front(), g.hz.back());
}

// Every path whose moves stay within k points; the best total, and among equal totals the
// highest end point, then at each earlier step going back the lowest point.
std::vector<double> brute_force(const Combs& combs, const FrequencyGrid& g, std::size_t k) {
  const std::size_t n = g.hz.size();
  const std::size_t steps = combs.size();
  std::vector<std::size_t> path(steps, 0);
  std::vector<std::size_t> best_path;
  double best = -std::numeric_limits<double>::infinity();
  const auto better_tie = [&](const std::vector<std::size_t>& a,
                              const std::vector<std::size_t>& b) {
    if (a[steps - 1] != b[steps - 1]) return a[steps - 1] > b[steps - 1];
    for (std::size_t s = steps - 1; s-- > 0;) {
      if (a[s] != b[s]) return a[s] < b[s];
    }
    return false;
  };
  while (true) {
    bool allowed = true;
    double total = 0.0;
    for (std::size_t s = 0; s < steps && allowed; ++s) {
      if (combs[s]) total += (*combs[s])[path[s]];
      if (s > 0) {
        const std::size_t d = path[s] > path[s - 1] ? path[s] - path[s - 1] : path[s - 1] - path[s];
        if (d > k) allowed = false;
        const double r = (static_cast<double>(d) * g.log_step) / kDivisor;
        total -= static_cast<float>(20.0 * (r * r));
      }
    }
    if (allowed && (total > best || (total == best && better_tie(path, best_path)))) {
      best = total;
      best_path = path;
    }
    std::size_t s = 0;
    while (s < steps && ++path[s] == n) path[s++] = 0;
    if (s == steps) break;
  }
  std::vector<double> freq(steps);
  for (std::size_t s = 0; s < steps; ++s) {
    freq[s] =
        combs[s] ? refined(*combs[s], g, best_path[s]) : std::numeric_limits<double>::quiet_NaN();
  }
  return freq;
}

void expect_same(const std::vector<double>& got, const std::vector<double>& want,
                 const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t s = 0; s < want.size(); ++s) {
    if (std::isnan(want[s])) {
      EXPECT_TRUE(std::isnan(got[s])) << what << " step " << s;
    } else {
      EXPECT_EQ(got[s], want[s]) << what << " step " << s;
    }
  }
}

std::vector<double> tracked_with_cap(const Combs& combs, const FrequencyGrid& g, double jump,
                                     std::size_t cap) {
  FundamentalTracker tracker(g, jump, combs.size(), cap);
  for (const auto& c : combs) tracker.push(c);
  return tracker.finish([&](std::size_t s) { return combs[s]; });
}

// Scores on a quarter grid and a log step that makes every penalty a multiple of 1.25: the
// sums are exact in single precision, so equal totals are real ties.
TEST(TrackFundamental, MatchesEveryPathIncludingTies) {
  std::mt19937 rng(44);
  const double log_step = kDivisor / 4.0;  // pen[k] = 1.25 k²
  const float levels[] = {0.0f, 0.0f, 0.5f, 1.25f, 2.0f, 3.0f};
  std::size_t ties = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const std::size_t n = 3 + rng() % 4;
    const std::size_t steps = 4 + rng() % 3;
    const double jump = std::array{0.02, 0.03, 0.04, 0.0}[rng() % 4];  // K = 1, 2, 3, 1
    const FrequencyGrid g = log_grid(n, log_step);
    Combs combs(steps);
    for (auto& c : combs) {
      if (rng() % 4 == 0) continue;  // a step without spectrum
      c.emplace(n);
      for (float& v : *c) v = levels[rng() % std::size(levels)];
    }
    const std::size_t k = std::min(max_jump_points(log_step, jump), n - 1);
    const auto want = brute_force(combs, g, k);
    const std::string what = "trial " + std::to_string(trial);
    expect_same(track_fundamental(combs, g, jump), want, what);
    // Dropping combs past a cap and making them again changes nothing.
    expect_same(tracked_with_cap(combs, g, jump, 1), want, what + " cap 1");
    expect_same(tracked_with_cap(combs, g, jump, 2), want, what + " cap 2");
    ties += std::count_if(combs.begin(), combs.end(), [](const auto& c) {
      return c && std::adjacent_find(c->begin(), c->end()) != c->end();
    });
  }
  EXPECT_GT(ties, 100u);  // the cases did exercise the tie rules
}

TEST(TrackFundamental, MatchesEveryPathOnRandomScores) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> score(0.0f, 60.0f);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 3 + rng() % 4;
    const std::size_t steps = 4 + rng() % 3;
    const FrequencyGrid g = log_grid(n, 0.01);
    const double jump = std::array{0.01, 0.02, 0.2}[rng() % 3];
    Combs combs(steps);
    for (auto& c : combs) {
      if (rng() % 5 == 0) continue;
      c.emplace(n);
      for (float& v : *c) v = score(rng);
    }
    const std::size_t k = std::min(max_jump_points(g.log_step, jump), n - 1);
    expect_same(track_fundamental(combs, g, jump), brute_force(combs, g, k),
                "trial " + std::to_string(trial));
  }
}

TEST(TrackFundamental, TieRulesOnAFlatTrack) {
  const FrequencyGrid g = log_grid(5, 0.01);
  // Equal final scores everywhere: the highest point ends the path, and with nothing to gain
  // the path stays there.
  const Combs flat(4, std::vector<float>(5, 1.0f));
  for (const double f : track_fundamental(flat, g, 0.2)) EXPECT_EQ(f, g.hz[4]);
  // No comb at all: the same point, but no frequency.
  for (const double f : track_fundamental(Combs(3), g, 0.2)) EXPECT_TRUE(std::isnan(f));
  EXPECT_TRUE(track_fundamental({}, g, 0.2).empty());
  EXPECT_EQ(track_fundamental(flat, FrequencyGrid{}, 0.2).size(), 4u);
}

TEST(TrackFundamental, JumpLimitAndPenalties) {
  const double step_232 = frequency_grid(30.0, 300.0).log_step;
  const double step_692 = frequency_grid(5.0, 5000.0).log_step;
  struct Case {
    double log_step;
    double jump;
    std::size_t k;
  };
  for (const Case c : {Case{step_232, 0.2, 18}, Case{step_692, 0.2, 18}, Case{step_232, 0.5, 40},
                       Case{step_232, 0.0, 1}, Case{step_232, -0.3, 1}, Case{step_232, 0.005, 1},
                       Case{step_232, std::nan(""), 1}, Case{step_232, 0.05, 4}}) {
    EXPECT_EQ(max_jump_points(c.log_step, c.jump), c.k) << c.log_step << " " << c.jump;
  }
  const auto pen = jump_penalties(3, kDivisor);
  ASSERT_EQ(pen.size(), 4u);
  EXPECT_EQ(pen[0], 0.0f);
  EXPECT_FLOAT_EQ(pen[1], 20.0f);
  EXPECT_FLOAT_EQ(pen[2], 80.0f);
  EXPECT_FLOAT_EQ(pen[3], 180.0f);
  const auto pen_232 = jump_penalties(18, step_232);
  EXPECT_FLOAT_EQ(pen_232[5], static_cast<float>(20.0 * std::pow(5.0 * step_232 / kDivisor, 2)));
}

TEST(TrackFundamental, NeverFollowsADoublingWithinAStep) {
  const FrequencyGrid g = frequency_grid(30.0, 300.0);
  const std::size_t k = max_jump_points(g.log_step, 0.5);
  Combs combs;
  for (int s = 0; s < 12; ++s) {
    std::vector<float> c(g.hz.size(), 0.0f);
    const double target = s < 6 ? 50.0 : 100.0;
    for (std::size_t i = 0; i < c.size(); ++i) {
      c[i] = static_cast<float>(2000.0 * std::exp(-std::pow(std::log(g.hz[i] / target) / 0.02, 2)));
    }
    combs.push_back(c);
  }
  const auto f = track_fundamental(combs, g, 0.5);
  EXPECT_NEAR(f.front(), 50.0, 0.5);
  EXPECT_NEAR(f.back(), 100.0, 1.0);
  const double widest = std::exp(static_cast<double>(k + 1) * g.log_step);
  for (std::size_t s = 1; s < f.size(); ++s) {
    EXPECT_LE(std::max(f[s] / f[s - 1], f[s - 1] / f[s]), widest) << s;
  }
}

TEST(RefineTrackFrequency, BoundsOfTheParabola) {
  const FrequencyGrid g = log_grid(3, 0.01);
  const double half_up = g.hz[1] * std::exp(0.5 * 0.01);
  const double half_down = g.hz[1] * std::exp(-0.5 * 0.01);
  struct Case {
    std::vector<float> comb;
    std::size_t i;
    double want;
  };
  for (const Case& c :
       {Case{{9.0f, 5.0f, 1.0f}, 0, g.hz[0]}, Case{{1.0f, 5.0f, 9.0f}, 2, g.hz[2]},
        Case{{4.0f, 8.0f, 4.0f}, 1, g.hz[1]}, Case{{5.0f, 5.0f, 5.0f}, 1, g.hz[1]},
        Case{{0.0f, 10.0f, 10.0f}, 1, half_up}, Case{{10.0f, 10.0f, 0.0f}, 1, half_down},
        Case{{0.0f, 1.0f, 100.0f}, 1, half_down},
        Case{{6.0f, 8.0f, 4.0f}, 1, g.hz[1] * std::exp(1.0 / 6.0 * 0.01 * -1.0)}}) {
    const double f = refine_track_frequency(c.comb, g, c.i);
    EXPECT_NEAR(f, c.want, 1e-12 * c.want) << c.i << " " << c.comb[0] << c.comb[1] << c.comb[2];
    EXPECT_GE(f, g.hz.front());
    EXPECT_LE(f, g.hz.back());
  }
}

// The rows grow by the best comb every step: the search must still tell a one-point move's
// cost from nothing after many thousand steps. The same scores raised by 2000 everywhere
// (a common offset, which changes no choice) must give the same path.
TEST(TrackFundamental, LongTracksKeepTheirPrecision) {
  const FrequencyGrid g = log_grid(8, 0.01);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> bump(0.0f, 3.0f);
  Combs small;
  Combs large;
  for (int s = 0; s < 20000; ++s) {
    std::vector<float> c(8);
    for (float& v : c) v = bump(rng);
    small.push_back(c);
    for (float& v : c) v += 2000.0f;
    large.push_back(c);
  }
  const auto want = track_fundamental(small, g, 0.2);
  const auto got = track_fundamental(large, g, 0.2);
  ASSERT_EQ(got.size(), want.size());
  std::size_t off = 0;
  for (std::size_t s = 0; s < want.size(); ++s) {
    // The refinement reads the raised scores a little rounded: the same point, nearly the
    // same offset.
    off += std::abs(got[s] / want[s] - 1.0) > 1e-5;
  }
  // The raised scores are rounded to 1e-4: a rare near tie may go the other way. Lost
  // precision would move most of the path.
  EXPECT_LT(off, 20u);
}

TEST(FundamentalTracker, KeepsOnlyTheOpenSteps) {
  const FrequencyGrid g = frequency_grid(30.0, 300.0);
  // A clear peak: the survivors meet a few steps back, so few combs stay.
  FundamentalTracker clear(g, 0.2, 5000);
  std::vector<float> peak(g.hz.size(), 0.0f);
  peak[100] = 500.0f;
  for (int s = 0; s < 5000; ++s) clear.push(peak);
  EXPECT_LT(clear.kept_combs(), 100u);
  const auto f = clear.finish({});
  for (const double v : f) EXPECT_EQ(v, g.hz[100]);
  // Nothing to choose (every point is its own best predecessor): the cap holds.
  FundamentalTracker flat(g, 0.2, 5000, 64);
  std::size_t asked = 0;
  for (int s = 0; s < 5000; ++s) flat.push(std::vector<float>(g.hz.size(), 0.0f));
  EXPECT_LE(flat.kept_combs(), 64u);
  const auto f2 = flat.finish([&](std::size_t) {
    ++asked;
    return std::optional<std::vector<float>>(std::vector<float>(g.hz.size(), 0.0f));
  });
  EXPECT_EQ(asked, 5000u - 64u);
  for (const double v : f2) EXPECT_EQ(v, g.hz.back());
}

}  // namespace
}  // namespace vexo
