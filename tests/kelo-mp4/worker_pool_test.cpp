// The camera readers' runs: inline on the calling thread until the program gives its runner,
// then through that runner; failures carried back either way.
#include "kelo-mp4/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testing/parallel_cases.h"

namespace kelo::mp4 {
namespace {

struct ReaderRunCall {
  std::size_t count = 0;
  std::size_t limit = 0;
};
std::vector<ReaderRunCall> g_reader_runs;

// Records the run and does its tasks last to first, as a pool may hand them out.
std::optional<TaskFailure> reader_recording_runner(std::size_t count, std::size_t limit,
                                                   void (*call)(const void*, std::size_t),
                                                   const void* task) {
  g_reader_runs.push_back({count, limit});
  for (std::size_t i = count; i-- > 0;) call(task, i);
  return std::nullopt;
}

struct ReaderRunnerScope {
  explicit ReaderRunnerScope(ParallelRunner r) { set_parallel_runner(r); }
  ~ReaderRunnerScope() { set_parallel_runner(nullptr); }
};

TEST(ReaderRuns, InlineUntilARunnerIsGivenEveryTaskOnce) {
  const auto caller = std::this_thread::get_id();
  std::vector<int> hits(500, 0);
  bool elsewhere = false;
  EXPECT_FALSE(parallel_for(hits.size(), [&](std::size_t i) {
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
    ++hits[i];
  }));
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(hits, std::vector<int>(500, 1));
  EXPECT_FALSE(parallel_for(0, [](std::size_t) { ADD_FAILURE(); }).has_value());
}

TEST(ReaderRuns, ARunnerGivenGetsTheRunsWorthSharingAndTheirLimit) {
  g_reader_runs.clear();
  const ReaderRunnerScope scope(&reader_recording_runner);
  std::vector<int> order;
  EXPECT_FALSE(parallel_for(
      3, [&](std::size_t i) { order.push_back(static_cast<int>(i)); }, 4));
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  // One task, or a limit of one thread, is not worth handing over.
  EXPECT_FALSE(parallel_for(1, [](std::size_t) {}));
  EXPECT_FALSE(parallel_for(
      5, [](std::size_t) {}, 1));
  ASSERT_EQ(g_reader_runs.size(), 1u);
  EXPECT_EQ(g_reader_runs[0].count, 3u);
  EXPECT_EQ(g_reader_runs[0].limit, 4u);

  set_parallel_runner(nullptr);
  EXPECT_FALSE(parallel_for(3, [](std::size_t) {}));
  EXPECT_EQ(g_reader_runs.size(), 1u);  // back to inline
}

TEST(ReaderRuns, InlineFirstFailureComesBackTheRestSkipped) {
  for (const vexo::testing::ThrowCase& c : vexo::testing::kThrowCases) {
    int ran = 0;
    const auto failed = parallel_for(100, [&](std::size_t i) {
      ++ran;
      if (i == 10) c.raise();
    });
    ASSERT_TRUE(failed.has_value()) << c.name;
    EXPECT_EQ(failed->text, c.text) << c.name;
    EXPECT_EQ(ran, 11) << c.name;
  }
}

}  // namespace
}  // namespace kelo::mp4
