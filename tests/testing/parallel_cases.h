#pragma once
// What the tests of the two worker pools (the program's and the camera readers') share: the
// ways a task can throw with the text each must give back, and a process cut down to two
// cores, in which a run must not use more threads than that.

#include <sched.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>

namespace vexo::testing {

struct ThrowCase {
  const char* name;
  void (*raise)();
  const char* text;  // the failure the run gives back
};

inline constexpr ThrowCase kThrowCases[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }, "out of memory"},
    {"exception", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
    {"other", [] { throw 42; }, "unknown failure"},
};

// Cuts this process's affinity mask to its first two cores (one where it has only one);
// returns how many it kept, 0 when the system refuses.
inline std::size_t keep_two_cores() {
  cpu_set_t all;
  CPU_ZERO(&all);
  if (sched_getaffinity(0, sizeof(all), &all) != 0) return 0;
  cpu_set_t two;
  CPU_ZERO(&two);
  std::size_t kept = 0;
  for (int c = 0; c < CPU_SETSIZE && kept < 2; ++c) {
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &two);
      ++kept;
    }
  }
  return sched_setaffinity(0, sizeof(two), &two) == 0 ? kept : 0;
}

// The threads that ran a part of `run_for(count, task)` over tasks slow enough for every
// thread of the run to take some.
template <class RunFor>
std::size_t threads_taking_part(RunFor run_for) {
  std::mutex m;
  std::set<std::thread::id> seen;
  run_for(256, [&](std::size_t) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    const std::lock_guard lock(m);
    seen.insert(std::this_thread::get_id());
  });
  return seen.size();
}

}  // namespace vexo::testing
