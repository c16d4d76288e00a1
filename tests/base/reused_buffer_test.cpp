#include "base/reused_buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vexo {
namespace {

TEST(ReusedBuffer, LendsTheKeptBufferOnlyOnceItsBorrowerIsDone) {
  ReusedBuffer<std::vector<int>> pool;
  std::shared_ptr<std::vector<int>> first = pool.lend();
  first->assign(1000, 7);
  const std::vector<int>* kept = first.get();

  // Still held (a job running, or its answer not yet taken): a fresh one, never the held one.
  std::shared_ptr<std::vector<int>> second = pool.lend();
  EXPECT_NE(second.get(), kept);
  EXPECT_TRUE(second->empty());
  EXPECT_EQ(first->size(), 1000u);

  // Copies of a lent buffer count as holding it until the last one goes.
  std::shared_ptr<std::vector<int>> copy = second;
  const std::vector<int>* second_kept = second.get();
  second.reset();
  EXPECT_NE(pool.lend().get(), second_kept);
}

TEST(ReusedBuffer, AReturnedBufferIsRefilledInPlace) {
  ReusedBuffer<std::vector<int>> pool;
  const std::vector<int>* kept = nullptr;
  {
    std::shared_ptr<std::vector<int>> lent = pool.lend();
    lent->assign(1000, 7);
    kept = lent.get();
  }
  std::shared_ptr<std::vector<int>> again = pool.lend();
  EXPECT_EQ(again.get(), kept);
  EXPECT_GE(again->capacity(), 1000u);
}

// Run under ThreadSanitizer: a worker reads the buffer and drops it on its own thread, with
// nothing else ordering the two threads; a lend that gets the buffer back must be ordered after
// those reads before the refill writes it.
TEST(ReusedBuffer, TheRefillIsOrderedAfterAFinishedWorkersReads) {
  ReusedBuffer<std::vector<int>> pool;
  int reused = 0;
  for (int round = 0; round < 100; ++round) {
    std::shared_ptr<std::vector<int>> lent = pool.lend();
    lent->assign(64, round);
    const std::vector<int>* kept = lent.get();
    long sum = 0;
    std::thread worker([held = std::move(lent), &sum]() mutable {
      long s = 0;
      for (const int v : *held) s += v;
      held.reset();
      sum = s;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::shared_ptr<std::vector<int>> next = pool.lend();
    if (next.get() == kept) ++reused;
    next->assign(64, -1);
    worker.join();
    EXPECT_EQ(sum, 64L * round);
  }
  // The worker is done within the pause most of the time: the ordering was exercised.
  EXPECT_GT(reused, 0);
}

}  // namespace
}  // namespace vexo
