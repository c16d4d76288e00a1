/*
 * Sends each run either to one process-wide runner or to a plain loop on the calling thread. The
 * pointer is loaded once per run, so a change affects later runs and not one already handed over.
 */
#include "kelo-mp4/worker_pool.h"

#include <atomic>
#include <exception>
#include <new>

namespace kelo::mp4 {
namespace {

std::atomic<ParallelRunner> g_runner{nullptr};

// A run on the calling thread alone, with the failures a runner gives back.
std::optional<TaskFailure> run_inline(std::size_t count, void (*call)(const void*, std::size_t),
                                      const void* task) {
  for (std::size_t i = 0; i < count; ++i) {
    try {
      call(task, i);
    } catch (const std::bad_alloc&) {
      return TaskFailure{"out of memory"};
    } catch (const std::exception& e) {
      return TaskFailure{e.what()};
    } catch (...) {
      return TaskFailure{"unknown failure"};
    }
  }
  return std::nullopt;
}

}  // namespace

void set_parallel_runner(ParallelRunner runner) {
  g_runner.store(runner, std::memory_order_release);
}

namespace detail {

std::optional<TaskFailure> run_tasks(std::size_t count, std::size_t limit,
                                     void (*call)(const void*, std::size_t), const void* task) {
  const ParallelRunner runner = g_runner.load(std::memory_order_acquire);
  // A limit of 0 still goes to the runner, as only 1 asks for a single thread.
  if (runner == nullptr || count < 2 || limit == 1) return run_inline(count, call, task);
  return runner(count, limit, call, task);
}

}  // namespace detail
}  // namespace kelo::mp4
