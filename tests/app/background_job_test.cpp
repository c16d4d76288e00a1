/*
 * Starts jobs and polls their receivers until an outcome arrives: the returned value, or a thrown
 * exception's message as the error of a failed Result.
 */
#include "app/background_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace vexo {
namespace {

template <typename T>
Received<Result<T>> wait_for(Receiver<Result<T>>& rx) {
  // At most 500 waits of 2 ms, so a job that never answers fails the caller's assertion instead of
  // hanging the test.
  for (int i = 0; i < 500; ++i) {
    auto got = rx.try_receive();
    if (got.value || got.closed) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return {};
}

TEST(BackgroundJob, DeliversTheResultThenCloses) {
  auto rx = start_job<int>([] { return Result<int>(42); });
  auto got = wait_for(rx);
  ASSERT_TRUE(got.value);
  ASSERT_TRUE(*got.value);
  EXPECT_EQ(**got.value, 42);
  // Closing may be seen only after the value has been received, so it is polled for separately.
  for (int i = 0; i < 500 && !rx.try_receive().closed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(rx.try_receive().closed);
}

TEST(BackgroundJob, AnExceptionBecomesAFailure) {
  auto rx = start_job<int>([]() -> Result<int> { throw std::runtime_error("disk gone"); });
  auto got = wait_for(rx);
  ASSERT_TRUE(got.value);
  ASSERT_FALSE(*got.value);
  EXPECT_EQ(got.value->error(), "disk gone");
}

}  // namespace
}  // namespace vexo
