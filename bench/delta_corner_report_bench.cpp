// Frames of one delta report or corner report window drawn headless as the main window draws
// it, on a session of 10^7 time samples: 30 laps of a 1.9 km rounded rectangle (four 40 m
// corners, two split lines).
//
//   BM_DeltaCornerSteady/<view>/<gps>   rows cached: the pointer moves over the table
//   BM_DeltaCornerRebuild/<view>/<gps>  every frame the cursor moves into another lap, so the
//                                       lap paths, cuts and measures are made again
//   view 0: delta report by sectors; 1: delta report by corners; 2: corner report;
//        3: delta report by 20 m steps comparing 8 laps; 4: corner report comparing 8 laps
//   gps 0: the position and speed channels on the 10^7-sample time base itself;
//       1: logged at 20 Hz on their own time base (the usual logger)
//
// A steady frame must stay under 1 ms of CPU, a frame that rebuilds under 50 ms.

#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "VexoFramework/testing/headless.h"
#include "base/samples.h"
#include "plot_model/common/plot_window.h"
#include "plot_view/common/plot_host.h"
#include "plot_window_at_cursor.h"

namespace {

using namespace vexo;

constexpr std::size_t kDcSamples = 10'000'000;
constexpr std::size_t kDcLaps = 30;
constexpr double kDcLat0 = 46.2;
constexpr double kDcLng0 = 6.1;
constexpr double kDcLength = 600.0;  // m, east-west
constexpr double kDcWidth = 400.0;   // m, north-south
constexpr double kDcRadius = 40.0;   // m, corner radius

double dc_perimeter() {
  return 2.0 * (kDcLength - 2.0 * kDcRadius) + 2.0 * (kDcWidth - 2.0 * kDcRadius) +
         2.0 * std::numbers::pi * kDcRadius;
}

// The point at path length s (m) of the rounded rectangle, counter-clockwise from the middle
// of its south side, in metres east and north of its centre.
std::array<double, 2> dc_point(double s) {
  const double straight_x = kDcLength - 2.0 * kDcRadius;
  const double straight_y = kDcWidth - 2.0 * kDcRadius;
  const double arc = 0.5 * std::numbers::pi * kDcRadius;
  const double hx = 0.5 * straight_x, hy = 0.5 * straight_y;
  s = std::fmod(s, dc_perimeter());
  // Pieces: half south straight, arc, east, arc, north, arc, west, arc, half south.
  const double pieces[] = {hx, arc, straight_y, arc, straight_x, arc, straight_y, arc, hx};
  const std::array<double, 2> corners[] = {{hx, hy}, {-hx, hy}, {-hx, -hy}, {hx, -hy}};
  double at = 0.0;
  for (int k = 0; k < 9; ++k) {
    if (s <= at + pieces[k] || k == 8) {
      const double u = s - at;
      switch (k) {
        case 0:
          return {u, -hy - kDcRadius};
        case 2:
          return {hx + kDcRadius, -hy + u};
        case 4:
          return {hx - u, hy + kDcRadius};
        case 6:
          return {-hx - kDcRadius, hy - u};
        case 8:
          return {-hx + u, -hy - kDcRadius};
        default: {
          const int c = (k - 1) / 2;  // 0: south-east, 1: north-east, 2: north-west, 3: south-west
          const std::array<double, 2> centre = corners[(c + 3) % 4];
          const double a0 = -0.5 * std::numbers::pi + 0.5 * std::numbers::pi * c;
          const double a = a0 + u / kDcRadius;
          return {centre[0] + kDcRadius * std::cos(a), centre[1] + kDcRadius * std::sin(a)};
        }
      }
    }
    at += pieces[k];
  }
  return {0.0, 0.0};
}

Seg dc_line_across(double s) {
  const auto p = dc_point(s);
  const double east = 111320.0 * std::cos(kDcLat0 * std::numbers::pi / 180.0);
  // Across a straight: from 30 m inside the track to 30 m outside, along the radial.
  const double r = std::hypot(p[0], p[1]);
  const double ux = p[0] / r, uy = p[1] / r;
  const auto geo = [&](double x, double y) {
    return std::array<double, 2>{kDcLat0 + y / 111320.0, kDcLng0 + x / east};
  };
  return Seg{geo(p[0] - 30 * ux, p[1] - 30 * uy), geo(p[0] + 30 * ux, p[1] + 30 * uy)};
}

// Lap k lasts 64 s plus 0.7 s per (k mod 5); the time base spreads 10^7 samples over them.
struct DcSession {
  Dataset data;
  std::vector<Lap> laps;
};

DcSession dc_session(bool own_gps_base) {
  DcSession out;
  vexo::Samples bounds{0.0};
  for (std::size_t k = 0; k < kDcLaps; ++k)
    bounds.push_back(bounds.back() + 64.0 + 0.7 * static_cast<double>(k % 5));
  for (std::size_t k = 0; k < kDcLaps; ++k)
    out.laps.push_back({k + 1, bounds[k], bounds[k + 1], false});
  const double total = bounds.back();
  Dataset& ds = out.data;
  ds.source = "bench.v3d";
  ds.time.resize(kDcSamples);
  for (std::size_t i = 0; i < kDcSamples; ++i)
    ds.time[i] = total * static_cast<double>(i) / static_cast<double>(kDcSamples - 1);

  vexo::Samples gps_time;
  if (own_gps_base) {
    for (double t = 0.0; t <= total; t += 0.05) gps_time.push_back(t);
  }
  const vexo::Samples& times = own_gps_base ? gps_time : ds.time;
  const double east = 111320.0 * std::cos(kDcLat0 * std::numbers::pi / 180.0);
  Channel lat{.name = "gps_lat"}, lng{.name = "gps_lng"}, kmh{.name = "gps_speed_kmh"};
  lat.values.resize(times.size());
  lng.values.resize(times.size());
  kmh.values.resize(times.size());
  std::size_t lap = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double t = times[i];
    while (lap + 1 < kDcLaps && t > bounds[lap + 1]) ++lap;
    const double duration = bounds[lap + 1] - bounds[lap];
    const double s = (t - bounds[lap]) / duration * dc_perimeter();
    const auto p = dc_point(s);
    lat.values[i] = kDcLat0 + p[1] / 111320.0;
    lng.values[i] = kDcLng0 + p[0] / east;
    kmh.values[i] = dc_perimeter() / duration * 3.6;
  }
  if (own_gps_base) {
    lat.time = gps_time;
    lng.time = gps_time;
    kmh.time = gps_time;
  }
  ds.channels.push_back(std::move(lat));
  ds.channels.push_back(std::move(lng));
  ds.channels.push_back(std::move(kmh));
  return out;
}

struct DcScene {
  fw::testing::HeadlessUi ui;
  DcSession session;
  PlotWindow window = new_plot_window(0, "report", {}, YLayoutSharedAuto{});
  double cursor = 0.0;
  std::vector<ComparedTrace> compared;
  std::vector<Seg> split_lines;
  FrameContext context;

  DcScene(int view, bool own_gps_base) : session(dc_session(own_gps_base)) {
    ui.set_output(fw::testing::HeadlessUi::Output::Upload);
    window.kind = view == 2 || view == 4 ? PlotKind::CornerReport : PlotKind::DeltaReport;
    window.settings.time.seg_mode = view == 1   ? SegMode::Corners
                                    : view == 3 ? SegMode::Step
                                                : SegMode::Sectors;
    window.settings.time.seg_step_m = 20.0;
    if (view >= 3) {
      for (std::size_t k = 3; k < 11; ++k) {
        const Lap& lap = session.laps[k];
        compared.push_back({.label = "bench · " + std::to_string(k + 1),
                            .dataset = &session.data,
                            .start = lap.start,
                            .end = lap.end,
                            .colour = {200, 80, 40, 255}});
      }
    }
    split_lines = {dc_line_across(0.25 * dc_perimeter()), dc_line_across(0.7 * dc_perimeter())};
    context.laps = session.laps;
    context.split_lines = split_lines;
    context.compared = compared;
    window.placement = PlotWindowPlacement{{10.0f, 10.0f}, true, {1200.0f, 760.0f}};
    cursor = 0.5 * (session.laps[10].start + session.laps[10].end);
    for (int i = 0; i < 4; ++i) frame(0);
  }
  void frame(int step) {
    const float dir = (step / 100) % 2 == 0 ? 1.0f : -1.0f;
    ui.mouse_move({300.0f + dir * static_cast<float>(step % 100) * 4.0f, 200.0f});
    ui.frame([&] {
      bench::show_plot_window_at(window, context, session.data, cursor, {0, 0, 1280, 800});
    });
  }
  std::size_t rows() const {
    const ViewCaches& c = window.view_caches;
    if (c.corner_report) return c.corner_report->rows.size();
    return c.delta_report ? c.delta_report->rows.size() : 0;
  }
};

void BM_DeltaCornerSteady(benchmark::State& state) {
  DcScene scene(static_cast<int>(state.range(0)), state.range(1) == 1);
  int step = 0;
  for (int i = 0; i < 20; ++i) scene.frame(step++);
  for (auto _ : state) scene.frame(step++);
  state.counters["rows"] = static_cast<double>(scene.rows());
}

void BM_DeltaCornerRebuild(benchmark::State& state) {
  DcScene scene(static_cast<int>(state.range(0)), state.range(1) == 1);
  int step = 0;
  for (auto _ : state) {
    // Into lap 11, then back into lap 12: another reference every frame; when comparing,
    // the first compared lap's end moves by a millisecond instead.
    const Lap& lap = scene.session.laps[10 + static_cast<std::size_t>(step % 2)];
    scene.cursor = 0.5 * (lap.start + lap.end);
    if (!scene.compared.empty()) scene.compared[0].end += step % 2 == 0 ? 0.001 : -0.001;
    scene.frame(step++);
  }
  state.counters["rows"] = static_cast<double>(scene.rows());
}

BENCHMARK(BM_DeltaCornerSteady)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DeltaCornerRebuild)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

// As in the other frame benchmarks: large buffers stay with the process between frames rather
// than going back to the system and faulting in again.
int main(int argc, char** argv) {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
