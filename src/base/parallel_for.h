#pragma once
// Data-parallel work on the process's worker pool, joined before the caller goes on.
//
//   std::vector<Scratch> scratch(parallel_workers(blobs.size()));
//   auto done = parallel_for(blobs.size(), [&](std::size_t i, std::size_t worker) {
//     decode(blobs[i], scratch[worker]);  // each task writes only its own slot
//   });
//   if (!done) return Err(...);  // a task threw: the first failure, the rest skipped

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "base/result.h"
#include "base/worker_pool.h"

namespace vexo {

// How many threads share `tasks` tasks on `cores` cores: one per core and at most one per
// task; none for no task.
inline std::size_t parallel_thread_count(std::size_t tasks, std::size_t cores) {
  return std::min(std::max<std::size_t>(cores, 1), tasks);
}

// The workers parallel_for(count, task, threads) may use, for per-worker scratch: task(i,
// worker) gets a worker number below it, 0 for the calling thread.
inline std::size_t parallel_workers(std::size_t count, std::size_t threads = 0) {
  return shared_worker_pool().width(count, threads);
}

// Runs task(i, worker) (or task(i)) for every i in [0, count) on at most `threads` threads
// (0: one per core the process may use), the calling thread among them. Tasks are handed out
// in order from a shared counter, so a run of large tasks does not hold one thread while the
// others idle; each task must write only to its own slot. Returns when every task is done,
// or, when a task threw, once the tasks already started are done: the first failure is the
// error (std::bad_alloc gives "out of memory", for the caller to word for the user). Called
// from inside a task of another run on a pool thread, it runs inline.
template <class Task>
Result<void> parallel_for(std::size_t count, const Task& task, std::size_t threads = 0) {
  PoolTask erased;
  erased.context = &task;
  erased.call = [](const void* context, std::size_t i, std::size_t worker) {
    const Task& t = *static_cast<const Task*>(context);
    if constexpr (std::is_invocable_v<const Task&, std::size_t, std::size_t>) {
      t(i, worker);
    } else {
      t(i);
    }
  };
  return shared_worker_pool().run(count, threads, erased);
}

}  // namespace vexo
