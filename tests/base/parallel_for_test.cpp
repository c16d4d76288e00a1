// Runs on the worker pool: every task once, failures carried back, the core count, nesting,
// and threads started once for many runs.
#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/platform.h"
#include "base/worker_pool.h"
#include "testing/parallel_cases.h"

namespace vexo {
namespace {

// parallel_for's shape over a pool of the test's own.
template <class Task>
Result<void> run_on(WorkerPool& pool, std::size_t count, std::size_t limit, const Task& task) {
  PoolTask erased;
  erased.context = &task;
  erased.call = [](const void* c, std::size_t i, std::size_t w) {
    (*static_cast<const Task*>(c))(i, w);
  };
  return pool.run(count, limit, erased);
}

// [SECTION] Sharing the work out

TEST(ParallelFor, EveryTaskOnceNoWorkerTwiceAtATimeAtMostTheThreadsAsked) {
  EXPECT_EQ(parallel_thread_count(3, 8), 3u);
  EXPECT_EQ(parallel_thread_count(10, 4), 4u);
  EXPECT_EQ(parallel_thread_count(5, 0), 1u);
  EXPECT_EQ(parallel_thread_count(0, 8), 0u);
  for (const std::size_t threads : {1u, 3u, 16u, 0u}) {
    std::vector<int> hits(1000, 0);
    std::atomic<int> concurrent{0};
    std::atomic<int> most{0};
    const std::size_t workers = parallel_workers(hits.size(), threads);
    ASSERT_GE(workers, 1u);
    ASSERT_LE(workers, threads == 0 ? platform::core_count() : threads);
    std::vector<std::atomic<int>> busy(workers);
    const auto done = parallel_for(
        hits.size(),
        [&](std::size_t i, std::size_t worker) {
          EXPECT_EQ(++busy.at(worker), 1);  // a worker runs one task at a time
          const int now = ++concurrent;
          int seen = most.load();
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          ++hits[i];
          --concurrent;
          --busy[worker];
        },
        threads);
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), 1000) << threads;
    EXPECT_LE(most.load(), static_cast<int>(workers));
  }
  EXPECT_TRUE(parallel_for(0, [](std::size_t) { ADD_FAILURE(); }).ok());
  EXPECT_EQ(parallel_workers(0), 0u);
}

TEST(ParallelFor, SeveralCallersAtOnceEachGetTheirOwnTasksDone) {
  // A background reader and the frame's decimation may post runs at the same time.
  std::vector<std::vector<int>> hits(4, std::vector<int>(500, 0));
  std::vector<int> ok(hits.size(), 0);  // not vector<bool>: its bits share words
  {
    std::vector<std::jthread> callers;
    for (std::size_t c = 0; c < hits.size(); ++c) {
      callers.emplace_back([&, c] {
        ok[c] = parallel_for(hits[c].size(), [&](std::size_t i) { ++hits[c][i]; }).ok();
      });
    }
  }
  for (std::size_t c = 0; c < hits.size(); ++c) {
    EXPECT_TRUE(ok[c]);
    EXPECT_EQ(std::count(hits[c].begin(), hits[c].end(), 1), 500) << c;
  }
}

// [SECTION] Failures

TEST(ParallelFor, FirstFailureComesBackTheRestSkippedEverythingJoined) {
  for (const testing::ThrowCase& c : testing::kThrowCases) {
    // One thread: the tasks after the failing one are not started.
    std::atomic<int> ran{0};
    auto alone = parallel_for(
        100,
        [&](std::size_t i) {
          ++ran;
          if (i == 10) c.raise();
        },
        1);
    ASSERT_FALSE(alone.ok()) << c.name;
    EXPECT_EQ(alone.error(), c.text) << c.name;
    EXPECT_EQ(ran.load(), 11) << c.name;

    // Many threads: a slow task still running when another fails is waited for.
    std::atomic<bool> slow_done{false};
    auto shared = parallel_for(64, [&](std::size_t i) {
      if (i == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        slow_done = true;
      }
      if (i == 1) c.raise();
    });
    ASSERT_FALSE(shared.ok()) << c.name;
    EXPECT_EQ(shared.error(), c.text) << c.name;
    EXPECT_TRUE(slow_done.load()) << c.name;
  }
  // The pool is still whole after failures.
  std::atomic<int> ran{0};
  EXPECT_TRUE(parallel_for(100, [&](std::size_t) { ++ran; }).ok());
  EXPECT_EQ(ran.load(), 100);
}

// [SECTION] Threads

TEST(ParallelFor, NestedRunsFinishAndRunInlineOnPoolThreads) {
  const std::size_t outer = 8, inner = 200;
  std::vector<std::atomic<int>> hits(outer * inner);
  std::atomic<int> pool_thread_split{0};
  const auto done = parallel_for(outer, [&](std::size_t o, std::size_t worker) {
    const auto me = std::this_thread::get_id();
    const bool on_pool = worker != 0;
    if (on_pool && parallel_workers(inner) != 1) ++pool_thread_split;
    const auto nested = parallel_for(inner, [&](std::size_t i, std::size_t w) {
      if (on_pool && (w != 0 || std::this_thread::get_id() != me)) ++pool_thread_split;
      ++hits[o * inner + i];
    });
    EXPECT_TRUE(nested.ok());
  });
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(pool_thread_split.load(), 0);
  for (std::size_t k = 0; k < hits.size(); ++k) ASSERT_EQ(hits[k].load(), 1) << k;
}

TEST(WorkerPool, StartsItsThreadsOnceOnFirstUseAndReusesThem) {
  WorkerPool pool(4);
  EXPECT_EQ(pool.threads_started(), 0u);
  EXPECT_EQ(pool.width(100, 0), 4u);
  EXPECT_EQ(pool.width(100, 2), 2u);
  EXPECT_EQ(pool.width(3, 0), 3u);
  // A run of one task, or limited to one thread, needs no helper.
  ASSERT_TRUE(run_on(pool, 1, 0, [](std::size_t, std::size_t) {}).ok());
  ASSERT_TRUE(run_on(pool, 50, 1, [](std::size_t, std::size_t) {}).ok());
  EXPECT_EQ(pool.threads_started(), 0u);

  std::mutex m;
  std::set<std::thread::id> seen;
  for (int run = 0; run < 50; ++run) {
    std::vector<int> hits(64, 0);
    ASSERT_TRUE(run_on(pool, hits.size(), 0, [&](std::size_t i, std::size_t worker) {
                  EXPECT_LT(worker, 4u);
                  ++hits[i];
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
                  const std::lock_guard lock(m);
                  seen.insert(std::this_thread::get_id());
                }).ok());
    ASSERT_EQ(std::count(hits.begin(), hits.end(), 1), 64) << run;
  }
  EXPECT_EQ(pool.threads_started(), 3u);
  EXPECT_LE(seen.size(), 4u);  // the caller and the same three helpers, run after run

  ASSERT_TRUE(parallel_for(64, [](std::size_t) {}).ok());
  const std::size_t shared_before = shared_worker_pool().threads_started();
  for (int run = 0; run < 20; ++run) ASSERT_TRUE(parallel_for(64, [](std::size_t) {}).ok());
  EXPECT_EQ(shared_worker_pool().threads_started(), shared_before);
  EXPECT_LT(shared_before, platform::core_count());
}

// The process's pool takes its size from the cores the process may use, affinity mask
// included: checked in a fresh process whose mask is cut to two cores before the pool starts.
TEST(WorkerPoolDeathTest, SharedPoolHonoursTheAffinityMask) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::size_t kept = testing::keep_two_cores();
        const std::size_t seen = testing::threads_taking_part(
            [](std::size_t count, const auto& task) { (void)parallel_for(count, task); });
        const bool honoured = kept > 0 && parallel_workers(256) == kept && seen <= kept &&
                              shared_worker_pool().threads_started() == kept - 1;
        std::_Exit(honoured ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexo
