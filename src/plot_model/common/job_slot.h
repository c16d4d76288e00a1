#pragma once
// The computation a view keeps running across frames for one of its caches: at most one job,
// numbered so that an answer for an older request is recognised and dropped. A window that is
// copied (a layout snapshot, a test) starts without the job; the original keeps it.

#include <cstdint>
#include <optional>
#include <utility>

#include "base/background_job.h"

namespace vexo {

template <typename T>
struct JobSlot {
  JobSlot() = default;
  JobSlot(const JobSlot& other) : generation(other.generation) {}
  JobSlot(JobSlot&&) noexcept = default;
  JobSlot& operator=(const JobSlot& other) {
    if (this != &other) {
      job.reset();
      generation = other.generation;
    }
    return *this;
  }
  JobSlot& operator=(JobSlot&&) noexcept = default;

  std::optional<BackgroundJob<T>> job;
  std::uint64_t generation = 0;  // of the request the job answers
};

}  // namespace vexo
