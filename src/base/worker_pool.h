#pragma once
// A fixed set of helper threads that data-parallel runs share: started once, on the first run
// that can use them, and kept until the pool goes, so a run costs a wake-up rather than a
// thread start. The calling thread always works on its own run, so a run finishes even when
// every helper is busy elsewhere.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/result.h"

namespace vexo {

// One task of a run, task(i, worker), as the pool sees it: a function and what it works on.
struct PoolTask {
  void (*call)(const void* context, std::size_t i, std::size_t worker) = nullptr;
  const void* context = nullptr;
};

class WorkerPool {
 public:
  // At most `threads` threads work on one run, the caller among them (so threads − 1 helpers).
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The workers a run of `count` tasks on at most `limit` threads (0: no limit of its own) may
  // use, the caller among them: worker numbers run from 0 (the caller) below it. One inside a
  // pool thread, where runs go inline; never more than a later run gets.
  std::size_t width(std::size_t count, std::size_t limit) const;

  // Runs task(i, worker) for every i in [0, count), handed out in order from a shared counter,
  // and returns when every worker has left the run. A task that throws stops the hand-out: the
  // tasks not yet started are skipped and the first failure comes back as the error (for
  // std::bad_alloc the text "out of memory"; the caller words it for the user).
  Result<void> run(std::size_t count, std::size_t limit, PoolTask task);

  // Threads this pool has started in its life (a test hook: runs reuse them).
  std::size_t threads_started() const { return started_.load(); }

 private:
  struct Job;
  void start_helpers();
  void serve();
  Job* open_job() const;
  static void work(Job& job, std::size_t worker);

  const std::size_t capacity_;           // threads of a run, the caller among them
  std::atomic<bool> ready_{false};       // the helpers were started
  std::atomic<std::size_t> helpers_{0};  // helpers that did start
  std::atomic<std::size_t> started_{0};
  std::once_flag start_once_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a run was posted, or the pool is going
  std::condition_variable left_;  // a helper left a run
  std::deque<Job*> jobs_;         // runs that may still take helpers
  bool stopping_ = false;
  std::vector<std::jthread> threads_;
};

// The process's pool, sized from platform::core_count() when first used.
WorkerPool& shared_worker_pool();

}  // namespace vexo
