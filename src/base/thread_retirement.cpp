#include "base/thread_retirement.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <utility>

#include "base/worker_pool.h"

namespace vexo {

namespace {

class ThreadRetirement {
 public:
  ThreadRetirement() = default;
  ThreadRetirement(const ThreadRetirement&) = delete;
  ThreadRetirement& operator=(const ThreadRetirement&) = delete;
  ~ThreadRetirement() {
    join_all();
    joiner_.request_stop();
    wake_.notify_all();
  }

  void retire(std::jthread thread) {
    if (!thread.joinable()) return;
    thread.request_stop();
    try {
      const std::lock_guard lock(mutex_);
      if (!joiner_.joinable()) joiner_ = std::jthread([this](std::stop_token stop) { run(stop); });
      waiting_.push_back(std::move(thread));
      ++retired_;
    } catch (...) {
      // No memory or no thread to hand it over: waiting here is still better than leaking.
      if (thread.joinable()) thread.join();
      return;
    }
    wake_.notify_all();
  }

  void join_all() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = retired_;
    joined_changed_.wait(lock, [&] { return joined_ >= target; });
  }

 private:
  void run(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (wake_.wait(lock, stop, [&] { return !waiting_.empty(); })) {
      std::jthread thread = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      thread.join();
      thread = {};
      lock.lock();
      ++joined_;
      joined_changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable_any wake_;        // a thread was retired, or the joiner is going
  std::condition_variable joined_changed_;  // a retired thread was joined
  std::deque<std::jthread> waiting_;
  std::uint64_t retired_ = 0;
  std::uint64_t joined_ = 0;
  std::jthread joiner_;  // started with the first retired thread
};

ThreadRetirement& retirement() {
  // Retired work may still run parallel loops: the shared pool is made first, so that it is
  // destroyed after the joiner has joined every retired thread.
  (void)shared_worker_pool();
  static ThreadRetirement joiner;
  return joiner;
}

}  // namespace

void retire_thread(std::jthread thread) noexcept {
  if (!thread.joinable()) return;  // moved from: nothing to hand over
  retirement().retire(std::move(thread));
}

void join_retired_threads() {
  retirement().join_all();
}

}  // namespace vexo
