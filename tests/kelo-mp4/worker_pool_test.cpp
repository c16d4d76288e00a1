// The camera readers' pool: every task once, failures carried back, the usable cores,
// nesting, and threads started once for many runs.
#include "kelo-mp4/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "testing/parallel_cases.h"

namespace kelo::mp4 {
namespace {

TEST(ReaderPool, EveryTaskOnceAtMostTheThreadsAskedThreadsStartedOnce) {
  for (const std::size_t threads : {1u, 3u, 0u}) {
    std::vector<std::atomic<int>> hits(2000);
    std::atomic<int> concurrent{0};
    std::atomic<int> most{0};
    const auto failed = parallel_for(
        hits.size(),
        [&](std::size_t i) {
          const int now = ++concurrent;
          int seen = most.load();
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          ++hits[i];
          --concurrent;
        },
        threads);
    EXPECT_FALSE(failed.has_value());
    for (std::size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i].load(), 1) << i;
    EXPECT_LE(most.load(), static_cast<int>(threads == 0 ? usable_cores() : threads));
  }
  EXPECT_FALSE(parallel_for(0, [](std::size_t) { ADD_FAILURE(); }).has_value());

  const std::size_t started = pool_threads_started();
  EXPECT_LT(started, usable_cores());
  for (int run = 0; run < 50; ++run) ASSERT_FALSE(parallel_for(64, [](std::size_t) {}));
  EXPECT_EQ(pool_threads_started(), started);
}

TEST(ReaderPool, FirstFailureComesBackTheRestSkippedEverythingJoined) {
  for (const vexo::testing::ThrowCase& c : vexo::testing::kThrowCases) {
    std::atomic<int> ran{0};
    const auto alone = parallel_for(
        100,
        [&](std::size_t i) {
          ++ran;
          if (i == 10) c.raise();
        },
        1);
    ASSERT_TRUE(alone.has_value()) << c.name;
    EXPECT_EQ(alone->text, c.text) << c.name;
    EXPECT_EQ(ran.load(), 11) << c.name;

    std::atomic<bool> slow_done{false};
    const auto shared = parallel_for(64, [&](std::size_t i) {
      if (i == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        slow_done = true;
      }
      if (i == 1) c.raise();
    });
    ASSERT_TRUE(shared.has_value()) << c.name;
    EXPECT_EQ(shared->text, c.text) << c.name;
    EXPECT_TRUE(slow_done.load()) << c.name;
  }
}

TEST(ReaderPool, NestedRunsFinishAndRunInlineOnHelpers) {
  const std::size_t outer = 8, inner = 200;
  std::vector<std::atomic<int>> hits(outer * inner);
  std::atomic<int> left_the_helper{0};
  const auto main_thread = std::this_thread::get_id();
  const auto failed = parallel_for(outer, [&](std::size_t o) {
    const auto me = std::this_thread::get_id();
    const auto nested = parallel_for(inner, [&](std::size_t i) {
      if (me != main_thread && std::this_thread::get_id() != me) ++left_the_helper;
      ++hits[o * inner + i];
    });
    EXPECT_FALSE(nested.has_value());
  });
  EXPECT_FALSE(failed.has_value());
  EXPECT_EQ(left_the_helper.load(), 0);
  for (std::size_t k = 0; k < hits.size(); ++k) ASSERT_EQ(hits[k].load(), 1) << k;
}

// In a fresh process whose affinity mask is cut to two cores before the pool starts.
TEST(ReaderPoolDeathTest, HonoursTheAffinityMask) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::size_t kept = vexo::testing::keep_two_cores();
        const std::size_t seen = vexo::testing::threads_taking_part(
            [](std::size_t count, const auto& task) { (void)parallel_for(count, task); });
        const bool honoured = kept > 0 && usable_cores() == kept && seen <= kept &&
                              pool_threads_started() == kept - 1;
        std::_Exit(honoured ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kelo::mp4
