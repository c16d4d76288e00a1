// The single-antenna mode's cost per sample and its memory.
//
//   BM_MonoForwardBackward  the mode over a 10^5-sample drive (100 Hz IMU, 10 Hz GPS): forward
//                           pass, smoother and channels, per sample
//   BM_PlainStep            the yardstick: one plain 15 × 15 predict (P ← Φ P Φᵀ + Q) and one
//                           3-row update (S, K, Joseph form); the mode aims at 4× it at most
//   BM_MonoPeakMemory       peak resident memory of the mode (inputs resolved inside it) beyond
//                           its 14 output channels, per sample: slim history on 10^6 samples,
//                           the history kept whole on 2·10^5 (arguments: samples, 1 = whole)

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <Eigen/LU>
#include <cstdint>
#include <random>

#include "analysis/fusion_setup.h"
#include "fusion/fusion_inputs.h"
#include "fusion_drive.h"
#include "fusion_mono/mono_core.h"
#include "peak_memory.h"

namespace {

using namespace vexo;
using namespace vexo::fusion;

void BM_MonoForwardBackward(benchmark::State& state) {
  const Dataset ds = bench::fusion_drive(100'000);
  const FusionConfig config = find_imu_channels(ds);
  const FusionInputs in = resolve_fusion_inputs(ds, config);
  for (auto _ : state) benchmark::DoNotOptimize(run_mono(in, config));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ds.time.size()));
}
BENCHMARK(BM_MonoForwardBackward)->Unit(benchmark::kMillisecond);

void BM_PlainStep(benchmark::State& state) {
  using Mat15 = Eigen::Matrix<double, 15, 15>;
  std::mt19937_64 rng(7);
  std::normal_distribution<double> g(0.0, 0.01);
  Mat15 phi = Mat15::Identity();
  for (int r = 0; r < 15; ++r) {
    for (int c = 0; c < 15; ++c) phi(r, c) += g(rng);
  }
  Eigen::Matrix<double, 3, 15> H = Eigen::Matrix<double, 3, 15>::Zero();
  H.leftCols<3>().setIdentity();
  H.block<3, 3>(0, 6) << 0, 1, 0, -1, 0, 0.5, 0, -0.5, 0;
  const Eigen::Matrix3d R = Eigen::Matrix3d::Identity() * 0.25;
  const Mat15 Q = Mat15::Identity() * 1e-4;
  Mat15 P = Mat15::Identity();
  for (auto _ : state) {
    P = phi * P * phi.transpose() + Q;
    const Eigen::Matrix<double, 15, 3> pht = P * H.transpose();
    const Eigen::Matrix3d S = H * pht + R;
    const Eigen::Matrix<double, 15, 3> K = pht * S.inverse();
    const Mat15 ikh = Mat15::Identity() - K * H;
    P = ikh * P * ikh.transpose() + K * R * K.transpose();
    benchmark::DoNotOptimize(P.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainStep);

void BM_MonoPeakMemory(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const MonoHistoryForm form = state.range(1) ? MonoHistoryForm::Stored : MonoHistoryForm::Slim;
  const Dataset ds = bench::fusion_drive(n);
  const FusionConfig config = find_imu_channels(ds);
  double per_sample = 0;
  for (auto _ : state) {
    bench::reset_peak_rss();
    const std::uint64_t before = bench::current_rss();
    const MonoRun run = run_mono(resolve_fusion_inputs(ds, config), config, form);
    const std::uint64_t peak = bench::peak_rss();
    benchmark::DoNotOptimize(run.channels.data());
    const double outputs = 14.0 * 8.0 * static_cast<double>(n);
    per_sample = (static_cast<double>(peak - before) - outputs) / static_cast<double>(n);
  }
  state.counters["bytes_per_sample"] = per_sample;
}
BENCHMARK(BM_MonoPeakMemory)
    ->Args({1'000'000, 0})
    ->Args({200'000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
