#include "kelo-mp4/worker_pool.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace kelo::mp4 {
namespace {

struct Run {
  std::size_t count = 0;
  std::size_t width = 1;  // threads that may work on it, the caller among them
  void (*call)(const void*, std::size_t) = nullptr;
  const void* task = nullptr;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::size_t joined = 1;  // the caller and the helpers that came; under the pool's mutex
  std::size_t inside = 0;  // helpers still working on it; under the pool's mutex
  std::mutex failure_mutex;
  std::optional<TaskFailure> failure;

  bool open() const {
    return joined < width && !failed.load(std::memory_order_relaxed) &&
           next.load(std::memory_order_relaxed) < count;
  }

  void fail(const char* text) noexcept {
    const std::lock_guard lock(failure_mutex);
    failed.store(true);
    if (failure) return;
    try {
      failure.emplace(TaskFailure{text});
    } catch (...) {
      failure.emplace(TaskFailure{"out of memory"});  // short: no allocation
    }
  }

  void work() {
    while (!failed.load(std::memory_order_relaxed)) {
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        call(task, i);
      } catch (const std::bad_alloc&) {
        fail("out of memory");
      } catch (const std::exception& e) {
        fail(e.what());
      } catch (...) {
        fail("unknown failure");
      }
    }
  }
};

thread_local bool t_helper = false;
std::atomic<std::size_t> g_threads_started{0};

class Pool {
 public:
  explicit Pool(std::size_t helpers) {
    for (std::size_t t = 0; t < helpers; ++t) {
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (...) {
        break;  // fewer helpers than hoped: the runs share those that started
      }
      g_threads_started.fetch_add(1);
    }
  }
  ~Pool() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // joins
  }

  std::size_t helpers() const { return threads_.size(); }

  void run(Run& r) {
    try {
      const std::lock_guard lock(mutex_);
      runs_.push_back(&r);
    } catch (...) {
      r.work();  // no room to post it: the caller does it all
      return;
    }
    wake_.notify_all();
    r.work();
    std::unique_lock lock(mutex_);
    std::erase(runs_, &r);  // no helper comes from now on
    left_.wait(lock, [&] { return r.inside == 0; });
  }

 private:
  void serve() {
    t_helper = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      Run* r = nullptr;
      wake_.wait(lock, [&] {
        if (stopping_) return true;
        const auto it = std::find_if(runs_.begin(), runs_.end(), [](Run* x) { return x->open(); });
        r = it == runs_.end() ? nullptr : *it;
        return r != nullptr;
      });
      if (stopping_) return;
      ++r->joined;
      ++r->inside;
      lock.unlock();
      r->work();
      lock.lock();
      if (--r->inside == 0) left_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable left_;
  std::deque<Run*> runs_;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;
};

Pool& pool() {
  static Pool p(usable_cores() - 1);
  return p;
}

}  // namespace

std::size_t usable_cores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t pool_threads_started() {
  return g_threads_started.load();
}

namespace detail {

std::optional<TaskFailure> run_tasks(std::size_t count, std::size_t limit,
                                     void (*call)(const void*, std::size_t), const void* task) {
  Run r;
  r.count = count;
  r.call = call;
  r.task = task;
  const std::size_t cap = limit == 0 ? usable_cores() : limit;
  if (!t_helper && std::min(cap, count) > 1) {
    r.width = std::min({cap, count, pool().helpers() + 1});
  }
  if (r.width > 1) {
    pool().run(r);
  } else {
    r.work();
  }
  return std::move(r.failure);
}

}  // namespace detail
}  // namespace kelo::mp4
