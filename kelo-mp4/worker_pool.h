#pragma once
// The camera readers' data-parallel runs, on helper threads started once and kept: reading a
// file wakes them instead of starting threads per batch of samples or rows. Of their own, so
// that the readers stay free of the application; the calling thread works on its own run, and
// a run asked for from inside a helper goes inline.

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>

namespace kelo::mp4 {

// Why a run stopped early: the first task that threw ("out of memory" for std::bad_alloc).
struct TaskFailure {
  std::string text;
};

// Processor cores this process may use (its affinity mask where there is one); at least 1.
std::size_t usable_cores();

// The helpers of the readers' runs started so far (a test hook: runs reuse them).
std::size_t pool_threads_started();

namespace detail {
std::optional<TaskFailure> run_tasks(std::size_t count, std::size_t limit,
                                     void (*call)(const void*, std::size_t), const void* task);
}  // namespace detail

// Runs task(i) for every i in [0, count) on at most `threads` threads (0: usable_cores()),
// the calling thread among them, handed out in order from a shared counter; each task must
// write only to its own slot. Returns once every task started is done. When a task throws,
// the tasks not yet started are skipped and the first failure comes back.
template <class Task>
std::optional<TaskFailure> parallel_for(std::size_t count, const Task& task,
                                        std::size_t threads = 0) {
  return detail::run_tasks(
      count, threads, [](const void* t, std::size_t i) { (*static_cast<const Task*>(t))(i); },
      &task);
}

}  // namespace kelo::mp4
