#include "base/thread_retirement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/background_job.h"
#include "base/message_job.h"
#include "base/service.h"

namespace vexo {
namespace {

// Work that ignores its stop and runs until the test opens the gate: a drop that waited for
// it would only return once the gate's deadline passed, with the work finished.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  std::atomic<bool> started = false;
  std::atomic<bool> finished = false;

  void work() {
    started = true;
    std::unique_lock lock(mutex);
    // The deadline only keeps a drop that waits from hanging the suite.
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
    finished = true;
  }
  void wait_started() const {
    while (!started) std::this_thread::yield();
  }
  void release() {
    {
      const std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
};

TEST(ThreadRetirement, DroppingRunningWorkReturnsAtOnceAndTheWorkIsStillJoined) {
  struct Case {
    const char* name;
    // Starts work on the gate, waits for it to run, then drops it.
    std::function<void(const std::shared_ptr<Gate>&)> start_and_drop;
  };
  const Case cases[] = {
      {"background job",
       [](const std::shared_ptr<Gate>& gate) {
         auto job = start_job<int>([gate] {
           gate->work();
           return Result<int>(1);
         });
         gate->wait_started();
       }},
      {"message job",
       [](const std::shared_ptr<Gate>& gate) {
         auto job =
             start_message_job<int>([gate](Sender<int>&, const std::stop_token&) { gate->work(); });
         gate->wait_started();
       }},
      {"replaced background job",
       [](const std::shared_ptr<Gate>& gate) {
         std::optional<BackgroundJob<int>> job = start_job<int>([gate] {
           gate->work();
           return Result<int>(1);
         });
         gate->wait_started();
         job = start_job<int>([] { return Result<int>(2); });
       }},
      {"service",
       [](const std::shared_ptr<Gate>& gate) {
         Service<int, int> service({.serve = [gate](int request, const std::stop_token&) {
           gate->work();
           return request;
         }});
         (void)service.post(1);
         gate->wait_started();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto gate = std::make_shared<Gate>();
    c.start_and_drop(gate);
    EXPECT_FALSE(gate->finished);  // the drop did not wait for the work
    gate->release();
    join_retired_threads();
    EXPECT_TRUE(gate->finished);
  }
}

}  // namespace
}  // namespace vexo
