#pragma once
// The camera readers' data-parallel runs. The readers keep no threads of their own: the
// program hands them its worker pool with `set_parallel_runner`, so that one pool serves the
// whole process, and the readers stay free of the application. Until a runner is given (a
// reader used on its own, its tests) every run goes inline on the calling thread.

#include <cstddef>
#include <optional>
#include <string>

namespace kelo::mp4 {

// Why a run stopped early: the first task that threw ("out of memory" for std::bad_alloc).
struct TaskFailure {
  std::string text;
};

// Runs call(task, i) for every i in [0, count) on at most `limit` threads (0: as many as it
// has), the calling thread among them, and returns once every task started is done. When a
// task throws, those not yet started are skipped and the first failure comes back.
using ParallelRunner = std::optional<TaskFailure> (*)(std::size_t count, std::size_t limit,
                                                      void (*call)(const void*, std::size_t),
                                                      const void* task);

// The runner of every later run; nullptr goes back to running inline. Any thread may call it.
void set_parallel_runner(ParallelRunner runner);

namespace detail {
std::optional<TaskFailure> run_tasks(std::size_t count, std::size_t limit,
                                     void (*call)(const void*, std::size_t), const void* task);
}  // namespace detail

// Runs task(i) for every i in [0, count) on at most `threads` threads (0: no limit of its
// own) through the runner given, handed out in order; each task must write only to its own
// slot. Returns once every task started is done, with the first failure when one threw.
template <class Task>
std::optional<TaskFailure> parallel_for(std::size_t count, const Task& task,
                                        std::size_t threads = 0) {
  return detail::run_tasks(
      count, threads, [](const void* t, std::size_t i) { (*static_cast<const Task*>(t))(i); },
      &task);
}

}  // namespace kelo::mp4
