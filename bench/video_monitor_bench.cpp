// One cycle of the decoding-load monitor's process sampling (one walk of /proc for ffmpeg's
// processes and the program's, then the two loads) against its floor, a bare walk of /proc
// that lists the numbered entries and reads each one's `comm`, in the same iteration. The
// same walk done once per name, as two separate scans, is shown beside them. Times are the
// thread's processor time.
//
//   BM_CycleAgainstBareScan   counters: cycle_us, two_scans_us, bare_us, the processes seen,
//                             and cycle / bare (goal ≤ 2)

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>

#include "video_decode/process_usage.h"
#include "video_monitor/process_load.h"

namespace {

double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// The floor: every process's name read once, the cheapest way the system offers.
std::size_t bare_scan() {
  DIR* dir = ::opendir("/proc");
  if (dir == nullptr) return 0;
  std::size_t seen = 0;
  std::array<char, 64> comm{};
  std::array<char, 300> file{};
  while (const dirent* e = ::readdir(dir)) {
    const std::size_t len = std::strlen(e->d_name);
    if (len == 0 || std::strspn(e->d_name, "0123456789") != len || len + 6 > file.size()) continue;
    std::memcpy(file.data(), e->d_name, len);
    std::memcpy(file.data() + len, "/comm", 6);
    const int fd = ::openat(::dirfd(dir), file.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::read(fd, comm.data(), comm.size()) > 0) ++seen;
    ::close(fd);
  }
  ::closedir(dir);
  return seen;
}

void BM_CycleAgainstBareScan(benchmark::State& state) {
  const vexo::ProcSource proc = vexo::system_proc();
  const std::string_view names[] = {vexo::kFfmpegProcessName, vexo::kProgramProcessName};
  vexo::LoadHistory history;
  double cycle_us = 0;
  double two_scans_us = 0;
  double bare_us = 0;
  std::size_t seen = 0;
  for (auto _ : state) {
    double t0 = thread_cpu_us();
    const auto totals = vexo::processor_seconds(proc, names);
    const auto now = vexo::MonitorClock::now();
    benchmark::DoNotOptimize(vexo::fold_load(history, names[0], totals[0], now));
    benchmark::DoNotOptimize(vexo::fold_load(history, names[1], totals[1], now));
    double t1 = thread_cpu_us();
    cycle_us += t1 - t0;

    t0 = thread_cpu_us();
    for (const std::string_view name : names) {
      benchmark::DoNotOptimize(
          vexo::process_cpu_load(history, name, proc, vexo::MonitorClock::now()));
    }
    t1 = thread_cpu_us();
    two_scans_us += t1 - t0;

    t0 = thread_cpu_us();
    seen = bare_scan();
    t1 = thread_cpu_us();
    bare_us += t1 - t0;
    benchmark::DoNotOptimize(seen);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cycle_us"] = cycle_us / n;
  state.counters["two_scans_us"] = two_scans_us / n;
  state.counters["bare_us"] = bare_us / n;
  state.counters["processes"] = static_cast<double>(seen);
  state.counters["cycle_over_bare"] = bare_us > 0 ? cycle_us / bare_us : 0;
}
BENCHMARK(BM_CycleAgainstBareScan)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
