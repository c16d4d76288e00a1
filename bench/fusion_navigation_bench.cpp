// The navigation filter per sample, against the plain covariance step it is built around.
//
//   BM_NavigationFilter   the whole filter (strapdown, covariance, GPS updates, outputs) over
//                         10^5 samples of laps of a circle, 100 Hz IMU and 10 Hz fixes, from
//                         inputs already resolved. Counters ns_per_sample, plain_ns (a dense
//                         P ← Φ P Φᵀ + Q of the same sizes, timed in the same run) and ratio
//                         (goal ≤ 1.5).
//   BM_FuseNavigation     the same through the input stage and the nine channels, as the
//                         fusion run calls it.
//   BM_PlainCovarianceStep the dense 21 × 21 step alone, per step.

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <chrono>
#include <random>

#include "analysis/fusion_setup.h"
#include "fusion/fusion_inputs.h"
#include "fusion/navigation_filter.h"
#include "fusion_drive.h"

namespace {

using namespace vexo;
using Mat21 = Eigen::Matrix<double, 21, 21>;
constexpr std::size_t kSamples = 100'000;

struct PlainStep {
  Mat21 phi, q, p0;
};

// A transition near the identity, as a 100 Hz step gives, dense in every entry.
PlainStep plain_step() {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1e-3, 1e-3);
  PlainStep s;
  s.phi = Mat21::Identity();
  for (int r = 0; r < 21; ++r)
    for (int c = 0; c < 21; ++c) s.phi(r, c) += u(rng);
  s.q = Mat21::Zero();
  s.q.diagonal().setConstant(1e-6);
  s.p0 = Mat21::Identity();
  return s;
}

// `steps` dense covariance steps; P restarts every 1024 steps so it never grows out of the
// normal range.
void plain_steps(const PlainStep& s, Mat21& p, std::size_t steps) {
  for (std::size_t i = 0; i < steps; ++i) {
    if ((i & 1023) == 0) p = s.p0;
    const Mat21 phi_p = s.phi * p;
    p.noalias() = phi_p * s.phi.transpose();
    p += s.q;
    benchmark::DoNotOptimize(p.data());
  }
}

// Nanoseconds per plain step, the best of five passes of 10^5 steps.
double plain_ns_per_step() {
  const PlainStep s = plain_step();
  Mat21 p = s.p0;
  double best = 1e300;
  for (int pass = 0; pass < 5; ++pass) {
    const auto a = std::chrono::steady_clock::now();
    plain_steps(s, p, kSamples);
    const auto b = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(b - a).count() / kSamples);
  }
  return best;
}

struct NavBenchInput {
  Dataset ds;
  FusionConfig config;
  fusion::FusionInputs in;
};

const NavBenchInput& nav_input() {
  static const NavBenchInput input = [] {
    NavBenchInput out;
    out.ds = bench::fusion_drive(kSamples);
    out.config = find_imu_channels(out.ds);
    out.config.mode = FusionMode::Navigation;
    out.config.lever = {0.8, 0.0, -1.0};
    out.in = fusion::resolve_fusion_inputs(out.ds, out.config);
    return out;
  }();
  return input;
}

void BM_NavigationFilter(benchmark::State& bench) {
  const NavBenchInput& input = nav_input();
  const double plain_ns = plain_ns_per_step();
  double best_ns = 1e300;
  for (auto _ : bench) {
    const auto a = std::chrono::steady_clock::now();
    auto run = fusion::run_navigation(input.in, input.config);
    benchmark::DoNotOptimize(run);
    const auto b = std::chrono::steady_clock::now();
    best_ns = std::min(best_ns, std::chrono::duration<double, std::nano>(b - a).count());
  }
  bench.counters["ns_per_sample"] = best_ns / kSamples;
  bench.counters["plain_ns"] = plain_ns;
  bench.counters["ratio"] = best_ns / kSamples / plain_ns;
}
BENCHMARK(BM_NavigationFilter)->Unit(benchmark::kMillisecond);

void BM_FuseNavigation(benchmark::State& bench) {
  const NavBenchInput& input = nav_input();
  for (auto _ : bench) {
    auto channels = fusion::fuse_navigation(input.ds, input.config);
    benchmark::DoNotOptimize(channels);
  }
  bench.counters["samples"] = kSamples;
}
BENCHMARK(BM_FuseNavigation)->Unit(benchmark::kMillisecond);

void BM_PlainCovarianceStep(benchmark::State& bench) {
  const PlainStep s = plain_step();
  Mat21 p = s.p0;
  for (auto _ : bench) plain_steps(s, p, 1);
}
BENCHMARK(BM_PlainCovarianceStep);

}  // namespace

BENCHMARK_MAIN();
