// The orientation mode over 10^5 samples (17 minutes at 100 Hz) on one core. Each run is
// timed against a plain fixed-size 6 × 6 covariance step, P ← F P Fᵀ + Q with dense
// products, over as many samples in the same iteration: counters filter_ns and step_ns
// (per sample) and ratio = filter / step (goal: at most 2).
//
//   BM_OrientationFilter  the filter over inputs already on the session time base
//   BM_OrientationMode    fuse_orientation from the session as the run calls it: the input
//                         stage and the three output channels included

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/fusion_config.h"
#include "fusion/attitude.h"
#include "fusion/fusion_inputs.h"
#include "fusion/orientation_filter.h"

namespace {

using Clock = std::chrono::steady_clock;
using Mat6 = Eigen::Matrix<double, 6, 6>;
using vexo::Channel;
using vexo::Dataset;
using vexo::FusionConfig;
using vexo::InputRef;

constexpr std::size_t kSamples = 100000;

double ns_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::nano>(b - a).count();
}

struct BenchSession {
  Dataset ds;
  FusionConfig config;
};

void add_input(BenchSession& s, InputRef FusionConfig::*input, const std::string& name,
               std::vector<double> values) {
  Channel ch;
  ch.name = name;
  ch.values = vexo::Samples(values.begin(), values.end());
  s.ds.channels.push_back(std::move(ch));
  s.config.*input = InputRef{name, 1.0};
}

// A car weaving along at 15-25 m/s: lateral acceleration and yaw rate in step, a little
// roll and pitch, noisy sensors, a course and speed from a 100 Hz receiver.
BenchSession make_session() {
  BenchSession s;
  std::mt19937_64 rng(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> ax(kSamples), ay(kSamples), az(kSamples), wx(kSamples), wy(kSamples),
      wz(kSamples), speed(kSamples), course(kSamples);
  double heading = 0.0;
  for (std::size_t i = 0; i < kSamples; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    s.ds.time.push_back(t);
    const double v = 20.0 + 5.0 * std::sin(0.05 * t);
    const double r = 0.3 * std::sin(0.4 * t);
    heading += r * 0.01;
    ax[i] = 0.25 * std::cos(0.05 * t) + 0.05 * noise(rng);
    ay[i] = v * r + 0.05 * noise(rng);
    az[i] = -9.81 + 0.05 * noise(rng);
    wx[i] = 0.02 * std::cos(0.4 * t) + 0.002 * noise(rng);
    wy[i] = 0.002 * noise(rng);
    wz[i] = r + 0.002 * noise(rng);
    speed[i] = v;
    course[i] = std::fmod(heading * 57.29577951308232 + 720.0, 360.0);
  }
  add_input(s, &FusionConfig::ax, "ax", std::move(ax));
  add_input(s, &FusionConfig::ay, "ay", std::move(ay));
  add_input(s, &FusionConfig::az, "az", std::move(az));
  add_input(s, &FusionConfig::wx, "wx", std::move(wx));
  add_input(s, &FusionConfig::wy, "wy", std::move(wy));
  add_input(s, &FusionConfig::wz, "wz", std::move(wz));
  add_input(s, &FusionConfig::gps_speed, "speed", std::move(speed));
  add_input(s, &FusionConfig::gps_course, "course", std::move(course));
  return s;
}

// The yardstick: one dense fixed-size covariance step per sample, F built from the rates.
double plain_covariance_steps(const vexo::fusion::FusionInputs& in) {
  Mat6 p = 0.1 * Mat6::Identity();
  Mat6 q = Mat6::Zero();
  q.diagonal().setConstant(1e-6);
  const double dt = 0.01;
  for (std::size_t k = 0; k < in.t.size(); ++k) {
    const vexo::fusion::Vec3 theta((*in.imu.wx)[k] * dt, (*in.imu.wy)[k] * dt,
                                   (*in.imu.wz)[k] * dt);
    Mat6 f = Mat6::Identity();
    f.topLeftCorner<3, 3>() -= vexo::fusion::skew(theta);
    f.topRightCorner<3, 3>().diagonal().setConstant(-dt);
    p = f * p * f.transpose() + q;
  }
  return p(0, 0);
}

template <typename RunFilter>
void time_against_plain_step(benchmark::State& state, const vexo::fusion::FusionInputs& in,
                             RunFilter run_filter) {
  double filter_ns = 0.0;
  double step_ns = 0.0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(plain_covariance_steps(in));
    const Clock::time_point t1 = Clock::now();
    run_filter();
    const Clock::time_point t2 = Clock::now();
    step_ns += ns_between(t0, t1);
    filter_ns += ns_between(t1, t2);
    state.SetIterationTime(ns_between(t1, t2) * 1e-9);
  }
  const double per_sample = static_cast<double>(state.iterations()) * kSamples;
  state.counters["filter_ns"] = filter_ns / per_sample;
  state.counters["step_ns"] = step_ns / per_sample;
  state.counters["ratio"] = filter_ns / step_ns;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}

void BM_OrientationFilter(benchmark::State& state) {
  const BenchSession s = make_session();
  const vexo::fusion::FusionInputs in = vexo::fusion::resolve_fusion_inputs(s.ds, s.config);
  time_against_plain_step(state, in, [&] {
    benchmark::DoNotOptimize(vexo::fusion::run_orientation_filter(in, s.config));
  });
}
BENCHMARK(BM_OrientationFilter)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OrientationMode(benchmark::State& state) {
  const BenchSession s = make_session();
  const vexo::fusion::FusionInputs in = vexo::fusion::resolve_fusion_inputs(s.ds, s.config);
  time_against_plain_step(
      state, in, [&] { benchmark::DoNotOptimize(vexo::fusion::fuse_orientation(s.ds, s.config)); });
}
BENCHMARK(BM_OrientationMode)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
