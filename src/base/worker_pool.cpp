#include "base/worker_pool.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "base/platform.h"

namespace vexo {
namespace {

// The pool whose helper runs on this thread, if any: a run posted from there goes inline.
thread_local const WorkerPool* t_serving = nullptr;

}  // namespace

struct WorkerPool::Job {
  std::size_t count = 0;
  std::size_t width = 1;
  PoolTask task;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::size_t joined = 1;  // worker numbers handed out, the caller's 0 included; under mutex_
  std::size_t inside = 0;  // helpers working on it; under mutex_
  std::mutex error_mutex;
  std::optional<Error> error;

  void fail(const char* text) noexcept {
    const std::lock_guard lock(error_mutex);
    failed.store(true);
    if (error) return;
    try {
      error.emplace(Err(text));
    } catch (...) {
      error.emplace(Err("out of memory"));  // short enough to need no allocation
    }
  }
};

WorkerPool::WorkerPool(std::size_t threads) : capacity_(std::max<std::size_t>(threads, 1)) {}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  threads_.clear();  // joins
}

std::size_t WorkerPool::width(std::size_t count, std::size_t limit) const {
  if (t_serving == this) return std::min<std::size_t>(count, 1);
  // Before the helpers start every one is hoped for; after, only those that did start.
  std::size_t n = ready_.load() ? helpers_.load() + 1 : capacity_;
  if (limit > 0) n = std::min(n, limit);
  return std::min(n, count);
}

void WorkerPool::start_helpers() {
  std::call_once(start_once_, [this] {
    for (std::size_t t = 1; t < capacity_; ++t) {
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (...) {
        break;  // fewer helpers than hoped: runs are shared among those that started
      }
      started_.fetch_add(1);
    }
    helpers_.store(threads_.size());
    ready_.store(true);
  });
}

WorkerPool::Job* WorkerPool::open_job() const {
  for (Job* job : jobs_) {
    if (job->joined < job->width && !job->failed.load(std::memory_order_relaxed) &&
        job->next.load(std::memory_order_relaxed) < job->count)
      return job;
  }
  return nullptr;
}

void WorkerPool::serve() {
  t_serving = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    Job* job = nullptr;
    wake_.wait(lock, [&] { return stopping_ || (job = open_job()) != nullptr; });
    if (stopping_) return;
    const std::size_t worker = job->joined++;
    ++job->inside;
    if (job->joined == job->width) std::erase(jobs_, job);
    lock.unlock();
    work(*job, worker);
    lock.lock();
    if (--job->inside == 0) left_.notify_all();
  }
}

void WorkerPool::work(Job& job, std::size_t worker) {
  while (!job.failed.load(std::memory_order_relaxed)) {
    const std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= job.count) return;
    try {
      job.task.call(job.task.context, i, worker);
    } catch (const std::bad_alloc&) {
      job.fail("out of memory");
    } catch (const std::exception& e) {
      job.fail(e.what());
    } catch (...) {
      job.fail("unknown failure");
    }
  }
}

Result<void> WorkerPool::run(std::size_t count, std::size_t limit, PoolTask task) {
  if (count == 0) return Ok();
  if (t_serving != this && width(count, limit) > 1) start_helpers();
  Job job;
  job.count = count;
  job.width = width(count, limit);
  job.task = task;
  if (job.width > 1) {
    try {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(&job);
    } catch (...) {
      job.width = 1;  // no room to post it: the caller does it all
    }
  }
  if (job.width > 2) {
    wake_.notify_all();
  } else if (job.width == 2) {
    wake_.notify_one();
  }
  work(job, 0);
  if (job.width > 1) {
    std::unique_lock lock(mutex_);
    std::erase(jobs_, &job);  // no helper joins from now on
    left_.wait(lock, [&] { return job.inside == 0; });
  }
  if (job.error) return std::move(*job.error);
  return Ok();
}

WorkerPool& shared_worker_pool() {
  static WorkerPool pool(platform::core_count());
  return pool;
}

}  // namespace vexo
