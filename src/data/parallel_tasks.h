#pragma once
// Data-parallel work on scoped threads, joined before the caller goes on.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace vexo {

// How many threads share `tasks` tasks on `cores` cores: one per core and at most one per
// task; none for no task.
inline std::size_t parallel_thread_count(std::size_t tasks, std::size_t cores) {
  return std::min(std::max<std::size_t>(cores, 1), tasks);
}

// Runs task(i, worker) for every i in [0, count) on parallel_thread_count(count, threads)
// threads, the calling thread among them; `worker` (0 for the caller) tells which thread runs
// it, for per-thread scratch space. Tasks are handed out in order from a shared counter, so a
// run of large tasks does not hold one thread while the others idle; each task must write
// only to its own slot. Returns when every task is done.
template <class Task>
void run_parallel_tasks(std::size_t count, std::size_t threads, const Task& task) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&](std::size_t w) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(i, w);
  };
  const std::size_t n = parallel_thread_count(count, threads);
  std::vector<std::jthread> helpers;
  helpers.reserve(n > 1 ? n - 1 : 0);
  for (std::size_t t = 1; t < n; ++t) {
    try {
      helpers.emplace_back(worker, t);
    } catch (const std::system_error&) {
      break;  // fewer threads than hoped: the others, the caller included, do the rest
    }
  }
  worker(0);
}  // the helpers join here

}  // namespace vexo
