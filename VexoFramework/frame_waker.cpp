/*
 * Raises the flag before running the hook, which runs under its mutex and so must not re-enter
 * wake or set_hook.
 */
#include "VexoFramework/frame_waker.h"

#include <utility>

namespace vexo::fw {

void FrameWaker::wake() {
  woken_.store(true, std::memory_order_release);
  const std::lock_guard lock(hook_mutex_);
  if (hook_) hook_();
}

void FrameWaker::set_hook(std::function<void()> hook) {
  const std::lock_guard lock(hook_mutex_);
  hook_ = std::move(hook);
}

}  // namespace vexo::fw
