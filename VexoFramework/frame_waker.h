#pragma once
// A request for a new frame that any thread may make (a background download that finished):
// the UI thread takes it before waiting for events, and the hook breaks a wait already under
// way. The rest of the framework context is UI-thread only.

#include <atomic>
#include <functional>
#include <mutex>

namespace vexo::fw {

class FrameWaker {
 public:
  // Any thread.
  void wake();
  // UI thread: whether a wake came since the last call.
  bool take() { return woken_.exchange(false, std::memory_order_acq_rel); }
  // Called by `wake` after the flag is set (the event loop's "post an empty event"); an
  // empty hook removes it. The hook may run on any thread.
  void set_hook(std::function<void()> hook);

 private:
  std::atomic<bool> woken_{false};
  std::mutex hook_mutex_;
  std::function<void()> hook_;
};

}  // namespace vexo::fw
