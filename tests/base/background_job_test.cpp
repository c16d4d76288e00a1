#include "base/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "base/thread_retirement.h"

namespace vexo {
namespace {

template <typename T>
Received<Result<T>> wait_for(BackgroundJob<T>& job) {
  for (int i = 0; i < 5000; ++i) {
    auto got = job.try_receive();
    if (got.value || got.closed) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return {};
}

TEST(BackgroundJob, DeliversTheResultThenCloses) {
  auto job = start_job<int>([] { return Result<int>(42); });
  auto got = wait_for(job);
  ASSERT_TRUE(got.value);
  ASSERT_TRUE(*got.value);
  EXPECT_EQ(**got.value, 42);
  for (int i = 0; i < 5000 && !job.try_receive().closed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(job.try_receive().closed);
}

// Base words nothing: a failure without a text of its own is a code for the language layer.
TEST(BackgroundJob, AnExceptionBecomesAFailureText) {
  struct Case {
    const char* name;
    std::function<Result<int>()> work;
    std::string_view text;
  };
  const Case cases[] = {
      {"runtime error", []() -> Result<int> { throw std::runtime_error("disk gone"); },
       "disk gone"},
      {"out of memory", []() -> Result<int> { throw std::bad_alloc(); }, kJobOutOfMemory},
      {"not an exception class", []() -> Result<int> { throw 7; }, kJobUnexpectedError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto job = start_job<int>(c.work);
    auto got = wait_for(job);
    ASSERT_TRUE(got.value);
    ASSERT_FALSE(*got.value);
    EXPECT_EQ(got.value->error(), c.text);
  }
}

// Work that would never end by itself: only the stop that dropping the job asks for ends it,
// and the retired worker is joined.
TEST(BackgroundJob, DroppingAPendingJobStopsItsWorkerWhichIsJoined) {
  std::atomic<bool> started = false;
  std::atomic<bool> finished = false;
  {
    auto job = start_job<int>([&](std::stop_token stop) -> Result<int> {
      started = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finished = true;
      return Result<int>(1);
    });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(job.try_receive().value);
  }
  join_retired_threads();
  EXPECT_TRUE(finished);
}

TEST(BackgroundJob, ReplacingAJobAbandonsTheOldOne) {
  std::atomic<bool> old_finished = false;
  std::optional<BackgroundJob<int>> job = start_job<int>([&](std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    old_finished = true;
    return Result<int>(1);
  });
  job = start_job<int>([] { return Result<int>(2); });
  join_retired_threads();
  EXPECT_TRUE(old_finished);
  auto got = wait_for(*job);
  ASSERT_TRUE(got.value && *got.value);
  EXPECT_EQ(**got.value, 2);  // the old job's result never shows up in its place
  job.reset();
}

}  // namespace
}  // namespace vexo
