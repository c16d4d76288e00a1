#pragma once
// Giving back gigabytes of samples takes longer than a frame. What a frame drops whole (the
// session an install replaces, the merged files taken off the merge list) is handed to a
// thread that frees it; the job is dropped at once, so nothing on the frame waits for it.

#include <utility>

#include "base/background_job.h"

namespace vexo {

// Frees `value` off the calling thread. Should no thread start (the exception is the
// caller's), `value` is freed here instead.
template <typename T>
void release_off_frame(T value) {
  start_job<bool>([held = std::move(value)]() mutable -> Result<bool> {
    held = T{};
    return true;
  });
}

}  // namespace vexo
