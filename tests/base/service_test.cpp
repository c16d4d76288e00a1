#include "base/service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/thread_retirement.h"

namespace vexo {
namespace {

// Replies as the frame takes them, polling until `n` have come (or a broken service is given
// up on).
std::vector<int> take_replies(Service<int, int>& service, std::size_t n) {
  std::vector<int> out;
  for (int frame = 0; frame < 10000 && out.size() < n; ++frame) {
    if (auto got = service.try_receive(); got.value) {
      out.push_back(*got.value);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return out;
}

// A serving function held at its first request until the test lets it go, so that the
// requests posted meanwhile wait in the queue.
struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::atomic<int> served = 0;

  int serve(int request) {
    if (served++ == 0) {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
    }
    return request;
  }
  void wait_serving() const {
    while (served == 0) std::this_thread::yield();
  }
  void release() {
    {
      const std::lock_guard lock(mutex);
      released = true;
    }
    changed.notify_all();
  }
};

TEST(Service, ServesInTurnAndWakesTheFrameForTheRepliesItShows) {
  std::atomic<int> wakes = 0;
  Service<int, int> service(
      {.serve = [](int request, const std::stop_token&) { return request * 2; },
       .wake = [&] { ++wakes; },
       .shown = [](const int& reply) { return reply % 4 == 0; }});
  for (const int request : {1, 2, 3, 4}) EXPECT_FALSE(service.post(request));
  EXPECT_EQ(take_replies(service, 4), (std::vector<int>{2, 4, 6, 8}));
  // A reply is handed over before its wake: the last wake may follow the last reply taken.
  for (int i = 0; i < 2000 && wakes < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(wakes, 2);
  EXPECT_FALSE(service.try_receive().value);  // never blocks when nothing is ready
}

TEST(Service, PastItsBoundTheOldestWaitingRequestIsDropped) {
  struct Case {
    bool newest_first;
    int dropped;
    std::vector<int> replies;
  };
  const Case cases[] = {
      {true, 2, {1, 4, 3}},
      {false, 2, {1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newest_first);
    auto hold = std::make_shared<Hold>();
    Service<int, int> service(
        {.serve = [hold](int request, const std::stop_token&) { return hold->serve(request); }},
        {.newest_first = c.newest_first, .max_waiting = 2});
    EXPECT_FALSE(service.post(1));
    hold->wait_serving();
    EXPECT_FALSE(service.post(2));
    EXPECT_FALSE(service.post(3));
    EXPECT_EQ(service.post(4), c.dropped);
    hold->release();
    EXPECT_EQ(take_replies(service, 3), c.replies);
    EXPECT_FALSE(service.try_receive().value);
  }
}

// The wake may reach its caller's state: once the drop has returned it is never called, even
// by a request that was being served.
TEST(Service, AfterItsDropTheFrameIsNeverWoken) {
  auto wakes = std::make_shared<std::atomic<int>>(0);
  auto hold = std::make_shared<Hold>();
  {
    Service<int, int> service(
        {.serve = [hold](int request, const std::stop_token&) { return hold->serve(request); },
         .wake = [wakes] { ++*wakes; }});
    (void)service.post(1);
    hold->wait_serving();
  }
  hold->release();
  join_retired_threads();
  EXPECT_EQ(*wakes, 0);
}

}  // namespace
}  // namespace vexo
